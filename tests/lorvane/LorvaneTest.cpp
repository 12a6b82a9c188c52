// The log viewer's command line, caption, open filter, Load, Re Load and
// Erase, on real files in the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "Dialogs.h"
#include "LogStart.h"
#include "LorvaneFiles.h"
#include "LorvaneMainForm.h"

namespace {

// Every fixture log lies in this folder; CreateDirectoryA on a folder that already exists only
// fails, so each test may call it again.
const char kFolder[] = "C:\\TQ";

// Reads in binary so "\r\n" line ends reach the comparison with the memo unchanged; a missing file
// gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Truncates and writes in binary, so the file holds exactly these bytes, "\r\n" included.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// The 256-byte buffer limits the caption to 255 characters, which is enough for the "VIEW LOG FILE
// : " captions checked here.
std::string WindowText(HWND hwnd) {
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof(text));
  return text;
}

// Gives each test a main log holding one PROGRAM START line and a second log beside it. Afterwards
// it closes the form and clears the global file dialog hook, so one test's handler never answers
// another test's dialog.
class LorvaneTest : public ::testing::Test {
 protected:
  // Both files are rewritten every time, so tests that erase or grow Sondrik.LOG all start from
  // the same content.
  void SetUp() override {
    CreateDirectoryA(kFolder, nullptr);
    WriteFile("C:\\TQ\\Sondrik.LOG", "000000  351:01:00:00.000000  ------------------PROGRAM START--------------------\r\n");
    WriteFile("C:\\TQ\\other.LOG", "other log\r\n");
  }
  // Close runs before reset, so the form's closing steps happen while the object still exists.
  void TearDown() override {
    if (form_) {
      form_->Close();
      form_.reset();
    }
    FileDialogHandler = nullptr;
  }
  // Builds the form as if it had been started with this command line; the fixture owns it, and the
  // returned pointer is valid until TearDown.
  TLorvaneMainForm* Open(const char* commandLine) {
    form_ = CreateForm<TLorvaneMainForm>(AnsiString(commandLine));
    return form_.get();
  }
  std::unique_ptr<TLorvaneMainForm> form_;
};

// Pairs each command line with the main log path taken from it; an empty path means none is taken.
// Cases cover a bare path, a program name with or without quotes before the path, doubled
// backslashes, leading blanks, a bare name, a folder that does not exist and a program name in
// another case.
TEST(LorvaneCommandLine, MainLogPath) {
  // Cases that expect a path pass only if its folder exists, and this test does not use the
  // fixture's SetUp.
  CreateDirectoryA(kFolder, nullptr);
  struct {
    const char *commandLine, *path;
  } cases[] = {
      {"C:\\TQ\\Sondrik.LOG", "C:\\TQ\\Sondrik.LOG"},  // as the sniffer starts it
      {"\"C:\\TQ\\Lorvane.exe\" C:\\TQ\\x.log", "C:\\TQ\\x.log"},
      {"Lorvane.exe C:\\TQ\\x.log", "C:\\TQ\\x.log"},
      {"C:\\\\TQ\\\\x.log", "C:\\TQ\\x.log"},
      {"\"C:\\TQ\\Lorvane.exe\" C:\\\\\\\\TQ\\\\x.log", "C:\\TQ\\x.log"},
      {"   C:\\TQ\\x.log", "C:\\TQ\\x.log"},
      {"\"C:\\TQ\\Lorvane.exe\"", ""},  // no path
      {"Lorvane.exe", ""},
      {"", ""},
      {"x.log", ""},
      {"C:\\NoSuchFolder\\x.log", ""},
      {"lorvane.exe C:\\TQ\\x.log", ""},  // the program name is matched in its exact case
  };
  // Streaming the command line names the failing case in the message.
  for (const auto& c : cases) EXPECT_EQ(AnsiString(c.path), MainLogPathFromCommandLine(c.commandLine)) << c.commandLine;
}

TEST(LorvaneCommandLine, AtMostFiftyBackslashesAreUndoubled) {
  // 51 nested folders, every separator doubled.
  std::string folder = kFolder, doubled = "C:\\\\TQ";
  CreateDirectoryA(folder.c_str(), nullptr);
  // Each round adds one real nested folder "n" and its doubled form, so after 50 rounds the real
  // path has 51 separators and the doubled one 51 doubled separators.
  for (int i = 0; i < 50; ++i) {
    folder += "\\n";
    doubled += "\\\\n";
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  // The file name adds the 52nd doubled separator; CleanLogPath changes path in place.
  AnsiString path = AnsiString(doubled + "\\\\x.log");
  CleanLogPath(path);
  // 52 doubled separators: the first 50 are undone, the last two stay.
  std::string expected = std::string(kFolder);
  // The separator after "C:" plus these 49 make the 50 that are undone, so the last folder and the
  // file name keep their doubled separators.
  for (int i = 0; i < 49; ++i) expected += "\\n";
  expected += "\\\\n\\\\x.log";
  EXPECT_EQ(AnsiString(expected), path);
}

// FolderPart keeps the backslash of a drive root and gives empty for a bare name; ExtensionPart
// looks only at the last path part, so a dot in a folder name gives no extension.
TEST(LorvaneCommandLine, FolderExtensionFilterAndErasedLine) {
  EXPECT_EQ(AnsiString("C:\\TQ"), FolderPart("C:\\TQ\\Sondrik.LOG"));
  EXPECT_EQ(AnsiString("C:\\"), FolderPart("C:\\x.log"));
  EXPECT_EQ(AnsiString(""), FolderPart("x.log"));
  EXPECT_EQ(AnsiString(".LOG"), ExtensionPart("C:\\TQ\\Sondrik.LOG"));
  EXPECT_EQ(AnsiString(""), ExtensionPart("C:\\T.Q\\Sondrik"));
  // The filter is built from the extension given without its dot.
  EXPECT_EQ(AnsiString("Log Files (*.LOG)|*.LOG"), OpenFilterFor("LOG"));
  // Day 349, 01:00:12.3456: three decimals, seven blanks after the 0.
  EXPECT_EQ("0       349:01:00:12.346  LOG WAS ERASED\r\n", ErasedLogLine(349 * 86400.0 + 3600 + 12.3456).str());
}

// The caption shows the file name without folder or extension, the memo shows the file byte for
// byte, and the open filter comes from the log's folder and extension without its dot; 427 by 510
// is the form's start size.
TEST_F(LorvaneTest, StartsOnTheLogOfItsCommandLine) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  EXPECT_EQ("VIEW LOG FILE : Sondrik", WindowText(form->Handle()));
  EXPECT_EQ(AnsiString(ReadFile("C:\\TQ\\Sondrik.LOG")), form->Memo->Text());
  AnsiString folder, extension, filter;
  form->MakeOpenFilter(folder, extension, filter);
  EXPECT_EQ(AnsiString("C:\\TQ"), folder);
  EXPECT_EQ(AnsiString("LOG"), extension);
  EXPECT_EQ(AnsiString("Log Files (*.LOG)|*.LOG"), filter);
  EXPECT_EQ(427, form->Width());
  EXPECT_EQ(510, form->Height());
}

// With no main log, the open dialog defaults to StartDirectory and "Log", and Erase leaves the
// memo empty.
TEST_F(LorvaneTest, WithoutAPathShowsNothingAndEraseDoesNothing) {
  TLorvaneMainForm* form = Open("\"C:\\TQ\\Lorvane.exe\"");
  EXPECT_EQ("VIEW LOG FILE : ", WindowText(form->Handle()));
  EXPECT_TRUE(form->Memo->Text().IsEmpty());
  EXPECT_EQ(AnsiString(StartDirectory), form->DefaultFolder());
  EXPECT_EQ(AnsiString("Log"), form->DefaultExtension());
  form->EraseMain1Click(form);
  EXPECT_TRUE(form->Memo->Text().IsEmpty());
  // Load still works.
  FileDialogHandler = [](TOpenDialog& d) {
    d.FileName = "C:\\TQ\\other.LOG";
    return true;
  };
  form->Load1Click(form);
  EXPECT_EQ("VIEW LOG FILE : other", WindowText(form->Handle()));
}

// The first Load is cancelled, so the copy shows only what the dialog was offered: the main log's
// name without extension, its folder, extension and filter. The second Load accepts other.LOG, and
// the caption and memo follow that choice while MainLogPath still names Sondrik.LOG.
TEST_F(LorvaneTest, LoadOffersTheMainLogsFolderAndShowsTheChoice) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  TOpenDialog seen;
  bool choose = false;
  FileDialogHandler = [&](TOpenDialog& d) {
    // Copies the dialog as it was offered, before the handler changes FileName.
    seen = d;
    if (choose) d.FileName = "C:\\TQ\\other.LOG";
    return choose;
  };
  form->Load1Click(form);  // cancelled
  EXPECT_EQ(AnsiString("Sondrik"), seen.FileName);
  EXPECT_EQ(AnsiString("C:\\TQ"), seen.InitialDir);
  EXPECT_EQ(AnsiString("LOG"), seen.DefaultExt);
  EXPECT_EQ(AnsiString("Log Files (*.LOG)|*.LOG"), seen.Filter);
  EXPECT_EQ("VIEW LOG FILE : Sondrik", WindowText(form->Handle()));

  choose = true;
  form->Load1Click(form);
  EXPECT_EQ("VIEW LOG FILE : other", WindowText(form->Handle()));
  EXPECT_EQ(AnsiString("other log\r\n"), form->Memo->Text());
  EXPECT_EQ(AnsiString("C:\\TQ\\Sondrik.LOG"), form->MainLogPath());
}

// The bar has three entries and the third is Erase. The WM_COMMAND carries the second entry's id,
// as a click would, after the log has changed on disk, so the memo must show the new content.
TEST_F(LorvaneTest, MenuBarRunsTheCommands) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  HMENU bar = GetMenu(form->Handle());
  ASSERT_EQ(3, GetMenuItemCount(bar));
  char text[32];
  GetMenuStringA(bar, 2, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ("&Erase (Main)", text);
  WriteFile("C:\\TQ\\Sondrik.LOG", "grown\r\n");
  SendMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(bar, 1), 0), 0);  // Re Load
  EXPECT_EQ(AnsiString("grown\r\n"), form->Memo->Text());
}

// Matches one erased line: a 0, seven blanks, day:hh:mm:ss with three decimals, two blanks and LOG
// WAS ERASED with "\r\n"; the digits are left open, so any erase time matches.
const std::regex kErasedLine("0 {7}\\d{3}:\\d{2}:\\d{2}:\\d{2}\\.\\d{3}  LOG WAS ERASED\r\n");

// After Erase the main log holds only the erased line, and the memo shows exactly the file.
TEST_F(LorvaneTest, EraseLeavesOneLine) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  form->EraseMain1Click(form);
  std::string content = ReadFile("C:\\TQ\\Sondrik.LOG");
  EXPECT_TRUE(std::regex_match(content, kErasedLine)) << content;
  EXPECT_EQ(AnsiString(content), form->Memo->Text());
}

// Erase goes by the main log even after another file was loaded: other.LOG is left as it was, and
// the form goes back to showing Sondrik.LOG.
TEST_F(LorvaneTest, EraseAfterLoadErasesTheMainLogAndShowsIt) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  FileDialogHandler = [](TOpenDialog& d) {
    d.FileName = "C:\\TQ\\other.LOG";
    return true;
  };
  form->Load1Click(form);
  form->EraseMain1Click(form);
  EXPECT_EQ("other log\r\n", ReadFile("C:\\TQ\\other.LOG"));
  std::string content = ReadFile("C:\\TQ\\Sondrik.LOG");
  EXPECT_TRUE(std::regex_match(content, kErasedLine)) << content;
  EXPECT_EQ("VIEW LOG FILE : Sondrik", WindowText(form->Handle()));
  EXPECT_EQ(AnsiString("C:\\TQ\\Sondrik.LOG"), form->CurrentFile());
  EXPECT_EQ(AnsiString(content), form->Memo->Text());
}

TEST_F(LorvaneTest, EraseWhileTheWriterKeepsTheLogOpen) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  // As the log class keeps it: shared for reading and writing.
  HANDLE writer = CreateFileA("C:\\TQ\\Sondrik.LOG", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  // Erase runs while the writer's handle is still open; it is closed only afterwards.
  form->EraseMain1Click(form);
  CloseHandle(writer);
  EXPECT_TRUE(std::regex_match(ReadFile("C:\\TQ\\Sondrik.LOG"), kErasedLine));
}

// The holder allows deleting but not writing, so an erase that deleted the file and then failed to
// create it anew would lose the log. The checks require the file, the caption and the memo to stay
// as they were.
TEST_F(LorvaneTest, EraseThatCannotWriteLosesNothing) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  FileDialogHandler = [](TOpenDialog& d) {
    d.FileName = "C:\\TQ\\other.LOG";
    return true;
  };
  form->Load1Click(form);
  std::string before = ReadFile("C:\\TQ\\Sondrik.LOG");
  // Another program reads the log and lets others read and delete it, but
  // not write it: deleting would work, creating anew would not.
  HANDLE holder = CreateFileA("C:\\TQ\\Sondrik.LOG", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  form->EraseMain1Click(form);
  CloseHandle(holder);
  EXPECT_EQ(before, ReadFile("C:\\TQ\\Sondrik.LOG"));
  EXPECT_EQ("VIEW LOG FILE : other", WindowText(form->Handle()));  // no caption change
  EXPECT_EQ(AnsiString("other log\r\n"), form->Memo->Text());     // no reload
}

TEST_F(LorvaneTest, ReloadShowsLargeFilesWholeAndKeepsTextOfAVanishedOne) {
  std::string big;
  // Lines are added until the text reaches at least 200000 bytes, so its exact size depends on the
  // line lengths.
  for (int i = 0; big.size() < 200000; ++i) big += "000000  351:01:00:00.000000  line " + std::to_string(i) + "\r\n";
  WriteFile("C:\\TQ\\big.LOG", big);
  TLorvaneMainForm* form = Open("C:\\TQ\\big.LOG");
  EXPECT_EQ(static_cast<int>(big.size()), form->Memo->Text().Length());
  EXPECT_EQ(AnsiString(big), form->Memo->Text());

  // A writer that keeps the file open and appends: the reload shows it.
  HANDLE writer = CreateFileA("C:\\TQ\\big.LOG", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  // Moving to the end makes the write an append.
  SetFilePointer(writer, 0, nullptr, FILE_END);
  DWORD written = 0;
  ::WriteFile(writer, "tail\r\n", 6, &written, nullptr);
  // The reload happens while the writer still holds the file open.
  form->ReLoad1Click(form);
  CloseHandle(writer);
  EXPECT_EQ(AnsiString(big + "tail\r\n"), form->Memo->Text());

  // Once the file is gone, a reload leaves the memo as it was.
  DeleteFileA("C:\\TQ\\big.LOG");
  form->ReLoad1Click(form);
  EXPECT_EQ(AnsiString(big + "tail\r\n"), form->Memo->Text());
}

TEST_F(LorvaneTest, OwnLogHasItsBanners) {
  TLorvaneMainForm* form = Open("C:\\TQ\\Sondrik.LOG");
  // The path is taken before Close; the file is read after it, because the end banner appears only
  // on closing, and after the close ShuttingDown is 1.
  std::string logPath = std::string(StartDirectory) + "\\Lorvano.Log";
  form->Close();
  std::string log = ReadFile(logPath);
  EXPECT_NE(std::string::npos, log.find("  ------------------PROGRAM START--------------------\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("  Program Version 9.0\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("  ------------------PROGRAM END--------------------\r\n")) << log;
  EXPECT_EQ(1, ShuttingDown);
}

}  // namespace

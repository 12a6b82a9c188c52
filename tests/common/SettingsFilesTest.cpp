/*
 * Checks the settings-file and file-helper functions against real files in a scratch folder.
 * Values are written through the Write* profile functions and made visible on disk with
 * FlushIniFile, and the Read* functions are expected to leave their output unchanged when they
 * fail. IniWriteWatch is expected to hold the first failed write of its thread, with an inner
 * watch taking failures while it exists. Backup and copy must keep an old target when replacing
 * fails. The dialog tests swap RunFileDialog for a recorder and put the system function back at
 * the end.
 */
#include "FileHelpers.h"
#include "IniFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "LogTestSupport.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  // Declared before file because members are built in declaration order, and file's initializer
  // calls folder.File.
  ScratchFolder folder{"settings_test"};
  AnsiString file = AnsiString(folder.File("TQ31CFG.CFG"));
};

TEST_F(Settings, RoundTripsThroughTheProfileFunctions) {
  EXPECT_TRUE(WriteIniString(file, "MAIN", "Name", "Card One"));
  EXPECT_TRUE(WriteIniInt(file, "MAIN", "Count", -5));
  EXPECT_TRUE(WriteIniBool(file, "MAIN", "Open", true));
  EXPECT_TRUE(WriteIniDouble(file, "MAIN", "Rate", 0.1));
  EXPECT_TRUE(WriteIniDouble(file, "MAIN", "Big", 123456789012.5));
  FlushIniFile(file);  // the profile call answers false after a flush; the file shows it
  std::string text = ReadWholeFile(file.str());
  EXPECT_NE(std::string::npos, text.find("[MAIN]"));
  EXPECT_NE(std::string::npos, text.find("Count=-5"));
  EXPECT_NE(std::string::npos, text.find("Open=YES"));
  // Rate is written with nine decimals. Reading it back below must still give exactly the same
  // double as 0.1.
  EXPECT_NE(std::string::npos, text.find("Rate=0.100000000"));
  // The trailing "\r\n" in the search proves nothing follows the 18 characters: 12 digits, the
  // point and 5 decimals.
  EXPECT_NE(std::string::npos, text.find("Big=123456789012.50000\r\n"));  // cut to 18 characters

  AnsiString name;
  int count = 0;
  bool open = false;
  double rate = 0;
  // Section and key are given in a different case from how they were written.
  EXPECT_TRUE(ReadIniString(file, "main", "NAME", name));  // names are case-insensitive
  EXPECT_STREQ("Card One", name.c_str());
  EXPECT_TRUE(ReadIniInt(file, "MAIN", "Count", count));
  EXPECT_EQ(-5, count);
  EXPECT_TRUE(ReadIniBool(file, "MAIN", "Open", open));
  EXPECT_TRUE(open);
  EXPECT_TRUE(ReadIniDouble(file, "MAIN", "Rate", rate));
  EXPECT_EQ(0.1, rate);
}

TEST_F(Settings, MissingAndPartialValuesLeaveTheOutput) {
  // Each key holds one edge case for a reader: an empty value, trailing junk, a lowercase yes, a
  // leading plus, a hex prefix, and a real number followed by a letter.
  WriteWholeFile(file.str(),
                 "[S]\r\nEmpty=\r\nPartial=12a\r\nLower=yes\r\nPlus=+7\r\nHex=0x10\r\nBogus=BOGUS SECTION or KEY\r\n"
                 "Real=2.5x\r\n");
  AnsiString text = "keep";
  int number = 99;
  bool flag = true;
  double real = 9.5;
  EXPECT_FALSE(ReadIniString(file, "S", "Nothing", text));
  EXPECT_FALSE(ReadIniString(file, "NoSection", "Empty", text));
  EXPECT_FALSE(ReadIniString(file + ".none", "S", "Empty", text));
  // A key whose value is this exact text is expected to read as not found, like a missing key.
  EXPECT_FALSE(ReadIniString(file, "S", "Bogus", text));
  EXPECT_STREQ("keep", text.c_str());
  // Trailing characters fail the whole value instead of giving the leading 12, and "0x10" does not
  // parse as decimal.
  EXPECT_FALSE(ReadIniInt(file, "S", "Partial", number));
  EXPECT_FALSE(ReadIniInt(file, "S", "Hex", number));
  EXPECT_FALSE(ReadIniDouble(file, "S", "Real", real));
  EXPECT_EQ(99, number);
  EXPECT_EQ(9.5, real);

  // An empty value counts as found and gives the zero of each type: "", 0, 0.0 and false.
  EXPECT_TRUE(ReadIniString(file, "S", "Empty", text));
  EXPECT_STREQ("", text.c_str());
  EXPECT_TRUE(ReadIniInt(file, "S", "Empty", number));
  EXPECT_EQ(0, number);
  EXPECT_TRUE(ReadIniDouble(file, "S", "Empty", real));
  EXPECT_EQ(0.0, real);
  EXPECT_TRUE(ReadIniBool(file, "S", "Empty", flag));
  EXPECT_FALSE(flag);
  flag = true;
  // Only the uppercase YES that WriteIniBool writes gives true; "yes" reads as false but still
  // succeeds.
  EXPECT_TRUE(ReadIniBool(file, "S", "Lower", flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(ReadIniInt(file, "S", "Plus", number));
  EXPECT_EQ(7, number);
  // With base 16 the same "0x10" that failed above is accepted, giving 16.
  EXPECT_TRUE(ReadIniIntBase(file, "S", "Hex", 16, number));
  EXPECT_EQ(16, number);
}

// The first failed write of a whole file gives the reason the operator is told.
TEST_F(Settings, AWatchKeepsTheFirstFailureOfItsThread) {
  // The GONE folder does not exist, so any write here fails with path-not-found.
  const AnsiString gone = AnsiString(folder.File("GONE\\X.CFG"));
  IniWriteWatch outer;
  EXPECT_TRUE(WriteIniInt(file, "S", "A", 1));
  EXPECT_EQ(0u, outer.FirstError());
  {
    // Holding the file open makes the next write fail with a sharing violation. That failure comes
    // first, so the inner watch must keep it over the path-not-found that follows.
    HeldOpenFile other(file.str());
    ASSERT_TRUE(other.Held());
    IniWriteWatch inner;
    EXPECT_FALSE(WriteIniInt(file, "S", "A", 2));
    EXPECT_FALSE(WriteIniInt(gone, "S", "A", 2));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), inner.FirstError());
  }
  EXPECT_EQ(0u, outer.FirstError());  // the inner watch had them
  EXPECT_FALSE(WriteIniBool(gone, "S", "B", true));
  // Once the inner watch is gone, failures reach the outer watch again.
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), outer.FirstError());
}

TEST_F(Settings, BackupCopiesAndReplaces) {
  std::string path = file.str();
  // A missing source is not an error: BackupFile succeeds and creates no .BAK.
  EXPECT_TRUE(BackupFile(path.c_str())) << "no file: nothing to back up";
  EXPECT_FALSE(DoesFileExist((path + ".BAK").c_str()));
  // Distinct bytes at index 8191 and at the very end make any dropped or shifted data inside the
  // copy, or at its tail, fail the comparison.
  std::string big(20000, 'a');
  big[8191] = 'b';
  big[19999] = 'z';
  WriteWholeFile(path, big);
  // An existing backup must be replaced entirely by the new copy.
  WriteWholeFile(path + ".BAK", "old backup, longer than nothing");
  EXPECT_TRUE(BackupFile(path.c_str()));
  EXPECT_EQ(big, ReadWholeFile(path + ".BAK"));
  // The temporary file used during the copy must be gone afterwards.
  EXPECT_FALSE(DoesFileExist((path + ".BAK.TMP").c_str()));
}

TEST_F(Settings, FailedCopyKeepsTheOldTarget) {
  std::string target = folder.File("target.BAK");
  WriteWholeFile(target, "good backup");
  // Cleared first so the error checked below can only have been set by CopyFileBlocks.
  SetLastError(0);
  EXPECT_FALSE(CopyFileBlocks(folder.File("missing").c_str(), target.c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ("good backup", ReadWholeFile(target));
  // A target that cannot be replaced (held open by another program) keeps
  // its content and no temporary file is left behind.
  WriteWholeFile(folder.File("source"), "new content");
  // Sharing only read access lets other programs read the target but blocks writing, replacing and
  // deleting it while the handle is open.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  SetLastError(0);
  EXPECT_FALSE(CopyFileBlocks(folder.File("source").c_str(), target.c_str()));
  // Read before CloseHandle so the value checked is the one CopyFileBlocks left.
  const DWORD reason = GetLastError();
  CloseHandle(held);
  EXPECT_NE(0u, reason) << "the reason survives the clean-up";
  EXPECT_EQ("good backup", ReadWholeFile(target));
  EXPECT_FALSE(DoesFileExist((target + ".TMP").c_str()));
}

TEST(FileHelpers, BaseNames) {
  // GetFileBaseName cuts at the first dot, GetStdFileBaseName at the last, so "a.b.c" gives "a"
  // and "a.b". Both drop the folder and the drive-relative "C:" prefix.
  struct Case { const char* path; const char* base; const char* stdBase; } cases[] = {
      {"C:\\prog\\TQ27DLL.DLL", "TQ27DLL", "TQ27DLL"},
      {"a.b.c", "a", "a.b"},
      {"  C:\\x\\name.Log \r\n", "name", "name"},
      {"C:name", "name", "name"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.base, GetFileBaseName(c.path).c_str()) << c.path;
    // The case with surrounding spaces and line ends is checked only for GetFileBaseName, which
    // trims them.
    if (c.path[0] != ' ') {
      EXPECT_EQ(c.stdBase, GetStdFileBaseName(c.path)) << c.path;
    }
  }
  // 260 characters or more: only the first 259 count.
  AnsiString longPath = AnsiString("C:\\") + AnsiString(std::string(300, 'y')) + "\\x.txt";
  // Of the first 259 characters, "C:\" takes 3, leaving 256 'y' characters and cutting off
  // "\x.txt".
  EXPECT_EQ(std::string(256, 'y'), GetFileBaseName(longPath).str());
}

TEST(FileHelpers, ExistenceAndWriteProtection) {
  ScratchFolder folder("file_helper_test");
  std::string file = folder.File("f.txt");
  WriteWholeFile(file, "x");
  EXPECT_TRUE(DoesDirExist(folder.Path().c_str()));
  EXPECT_FALSE(DoesDirExist(file.c_str()));
  EXPECT_TRUE(DoesFileExist(file.c_str()));
  // DoesFileExist also answers true for a folder, while DoesDirExist answers false for a plain
  // file.
  EXPECT_TRUE(DoesFileExist(folder.Path().c_str()));
  EXPECT_FALSE(DoesFileExist(folder.File("none").c_str()));
  EXPECT_TRUE(FileExistsByOpen(file));
  EXPECT_FALSE(FileExistsByOpen(folder.File("none")));

  // A missing file is not reported as write-protected, and neither is the archive attribute. Only
  // read-only is.
  EXPECT_FALSE(IsFileWriteProtected(folder.File("none")));
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(IsFileWriteProtected(file));
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_FALSE(IsFileWriteProtected(file));
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(IsFileWriteProtected(file));
  // Clears read-only again so the flag does not stay on the file.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileHelpers, ChangeDriveAndDir) {
  ScratchFolder folder("change_dir_test");
  char current[MAX_PATH];
  ChangeDriveAndDir(folder.Path().c_str());
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(folder.Path().c_str(), current);
  // A null or empty path leaves the current directory where it was.
  ChangeDriveAndDir(nullptr);
  ChangeDriveAndDirStd("");
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(folder.Path().c_str(), current);
  CreateDirectoryA(folder.File("sub").c_str(), nullptr);
  ChangeDriveAndDirStd("sub");  // relative, no drive
  GetCurrentDirectoryA(MAX_PATH, current);
  // The relative name is resolved against the folder set earlier.
  EXPECT_EQ(folder.File("sub"), current);
}

std::string lastFilter, lastInitialName, lastDefExt, lastTitle, lastFolder;
bool answer = true;
// Records what the program put in the dialog request. When answer is true it writes a chosen path
// into the caller's file buffer, which the program must have made large enough for it.
bool FakeDialog(bool save, OPENFILENAMEA& request) {
  lastDefExt = request.lpstrDefExt ? request.lpstrDefExt : "";
  lastTitle = request.lpstrTitle ? request.lpstrTitle : "";
  lastFolder = request.lpstrInitialDir ? request.lpstrInitialDir : "";
  const char* f = request.lpstrFilter;
  // The filter is a description and a pattern, each ended by a NUL. They are joined with '|' so
  // one comparison checks both.
  lastFilter = std::string(f) + "|" + std::string(f + std::strlen(f) + 1);
  lastInitialName = request.lpstrFile;
  if (answer) std::strcpy(request.lpstrFile, save ? "C:\\out\\saved.TQ31" : "C:\\in\\chosen.TQ31");
  return answer;
}

TEST(FileHelpers, DialogsShowOneFilter) {
  // Kept so the real dialog function can be put back at the end.
  FileDialogFunction system = RunFileDialog;
  RunFileDialog = FakeDialog;
  // All three spellings of the extension must produce the same filter and the default extension
  // "TQ31".
  for (const char* extension : {"*.TQ31", ".TQ31", "TQ31"}) {
    AnsiString path = "unchanged";
    answer = true;
    EXPECT_TRUE(ShowOpenFileDialog(nullptr, "C:\\cfg", extension, path, "C:\\cfg\\Setup.old.TQ31"));
    EXPECT_EQ("File Type (*.TQ31)|*.TQ31", lastFilter) << extension;
    EXPECT_EQ("TQ31", lastDefExt);
    EXPECT_EQ("Open File", lastTitle);
    EXPECT_EQ("C:\\cfg", lastFolder);
    // The initial name loses its folder and everything from the first dot: "Setup.old.TQ31"
    // becomes "Setup".
    EXPECT_EQ("Setup", lastInitialName);
    EXPECT_STREQ("C:\\in\\chosen.TQ31", path.c_str());
  }
  AnsiString path = "unchanged";
  EXPECT_TRUE(ShowSaveFileDialog(nullptr, "C:\\cfg", "CFG", path, ""));
  EXPECT_EQ("Save File", lastTitle);
  EXPECT_STREQ("C:\\out\\saved.TQ31", path.c_str());
  answer = false;
  path = "unchanged";
  // A cancelled dialog returns false and does not touch path.
  EXPECT_FALSE(ShowOpenFileDialog(nullptr, "", "CFG", path, ""));
  EXPECT_STREQ("unchanged", path.c_str());
  RunFileDialog = system;
}

}  // namespace

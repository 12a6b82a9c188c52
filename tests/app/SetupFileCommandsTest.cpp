// Save, Save As and Recall of an operator program, and the window-position
// file, with a stand-in program whose card sections are one key per card.
#include <gtest/gtest.h>

#include <string>

#include "FileHelpers.h"
#include "IniFiles.h"
#include "LogStart.h"
#include "LogTestSupport.h"
#include "OperatorSetupFiles.h"
#include "ProgramTestSupport.h"
#include "WindowPositionFile.h"
#include "WriteFailureReports.h"

namespace {

// Two cards in use; card n's section "CARD_n" holds "Value".
class StandInProgram : public OperatorSetupFiles {
 public:
  // The fixture calls ResetSetupFilePaths again after pointing StartDirectory at the scratch
  // folder, because this member is built before the fixture's constructor body runs.
  StandInProgram() : OperatorSetupFiles("TQ31CFG.CFG", "TQ31") { ResetSetupFilePaths(); }
  int values[2] = {0, 0};
  int saves = 0, recalls = 0;

 protected:
  // Only cards 0 and 1 are read, so sections such as "CARD_3" in a file are never loaded into this
  // program.
  void ReadCardSections(const AnsiString& path) override {
    for (int c = 0; c < 2; ++c) ReadIniInt(path, "CARD_" + AnsiString(std::to_string(c)), "Value", values[c]);
  }
  bool WriteCardSections(const AnsiString& path) override {
    bool ok = true;
    // The write comes before "&& ok" so every card is still written after one write fails; the
    // other order would short-circuit and skip the rest.
    for (int c = 0; c < 2; ++c) ok = WriteIniInt(path, "CARD_" + AnsiString(std::to_string(c)), "Value", values[c]) && ok;
    return ok;
  }
  void AfterSave() override { ++saves; }
  void AfterRecall() override { ++recalls; }
};

// Members are built in declaration order, so the scratch folder exists before the fakes scope and
// the program are made.
class SetupFiles : public ::testing::Test {
 protected:
  SetupFiles() {
    // Copies the scratch folder path into StartDirectory with "%s", so the path is never taken as
    // a format string. This puts the configuration file in the scratch folder, where
    // Path("TQ31CFG.CFG") looks for it.
    std::snprintf(StartDirectory, sizeof StartDirectory, "%s", folder.Path().c_str());
    program.ResetSetupFilePaths();
  }
  std::string Path(const char* name) const { return folder.File(name); }
  // The value starts at -1 so a key or file that ReadIniInt does not fill shows as -1 rather than
  // a plausible 0; Text uses "(missing)" the same way.
  static int Key(const std::string& path, const char* section, const char* key) {
    int value = -1;
    ReadIniInt(AnsiString(path), section, key, value);
    return value;
  }
  static std::string Text(const std::string& path, const char* section, const char* key) {
    AnsiString value = "(missing)";
    ReadIniString(AnsiString(path), section, key, value);
    return value.str();
  }
  ScratchFolder folder{"setup_files_test"};
  ProgramFakesScope fakes;
  StandInProgram program;
};

// With no current file, the save must open the "Save File" dialog. The fake answer is lower case,
// and the stored name is expected in upper case.
TEST_F(SetupFiles, SaveWithoutAFileAsksForOneAndUpperCasesIt) {
  program.values[0] = 5;
  program.MarkSetupEdited();
  ProgramFakes::dialogAnswers.push_back(Path("range2.tq31"));
  EXPECT_TRUE(program.SaveSetup());
  // Both sides drop the folder prefix, so only the file name's case is compared and the folder's
  // own spelling cannot make the test fail.
  EXPECT_EQ(Path("RANGE2.TQ31").substr(folder.Path().size()),
            program.CurrentSetupFile().str().substr(folder.Path().size()));
  ASSERT_EQ(1u, ProgramFakes::dialogTitles.size());
  EXPECT_EQ("Save File", ProgramFakes::dialogTitles[0]);
  EXPECT_EQ(5, Key(program.CurrentSetupFile().str(), "CARD_0", "Value"));
  // The configuration file's CommonArea must name the saved file as LastSetupFile.
  EXPECT_EQ(program.CurrentSetupFile().str(), Text(Path("TQ31CFG.CFG"), "CommonArea", "LastSetupFile"));
  EXPECT_FALSE(program.SetupEdited());
  EXPECT_EQ(1, program.saves);
}

TEST_F(SetupFiles, SaveAsCancelledWritesNothing) {
  program.MarkSetupEdited();
  // The test queues no dialog answer, so the file dialog is cancelled.
  EXPECT_FALSE(program.SaveSetupAs());  // no dialog answer: Cancel
  // Cancelling leaves no configuration file, keeps the edited mark and leaves the current file
  // empty.
  EXPECT_FALSE(DoesFileExist(Path("TQ31CFG.CFG").c_str()));
  EXPECT_TRUE(program.SetupEdited());
  EXPECT_TRUE(program.CurrentSetupFile().IsEmpty());
}

TEST_F(SetupFiles, SaveOnAReadOnlyFileStopsAfterTheWarning) {
  std::string file = Path("LOCKED.TQ31");
  WriteWholeFile(file, "[CARD_0]\r\nValue=1\r\n");
  // The old .BAK file shows whether a backup was taken before the read-only check stopped the
  // save.
  WriteWholeFile(file + ".BAK", "old backup");
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  program.SetCurrentSetupFile(file);
  program.values[0] = 9;
  program.MarkSetupEdited();

  EXPECT_FALSE(program.SaveSetup());
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("The file is set to Read Only.  Fix it before saving the file", ProgramFakes::boxes[0].text);
  EXPECT_GT(ProgramFakes::tones, 0);  // the double buzz
  // The backup is still "old backup" and the file still holds 1, so nothing was written after the
  // warning.
  EXPECT_EQ("old backup", ReadWholeFile(file + ".BAK"));
  EXPECT_EQ(1, Key(file, "CARD_0", "Value"));
  EXPECT_TRUE(program.SetupEdited());
  EXPECT_EQ(0, program.saves);
  EXPECT_FALSE(DoesFileExist(Path("TQ31CFG.CFG").c_str()));
  // The attribute is cleared at the end because Windows refuses to delete read-only files.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The warning also comes for a system, compressed or offline file; such a
// file takes the rewrite, so its save goes on.
TEST_F(SetupFiles, SaveOnASystemFileWarnsAndGoesOn) {
  std::string file = Path("SYSTEM.TQ31");
  WriteWholeFile(file, "[CARD_0]\r\nValue=1\r\n");
  // SetFileAttributesA returns zero on failure. Some file systems also drop the system bit without
  // failing, so the test reads the attribute back before it relies on it.
  if (!SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_SYSTEM) ||
      (GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_SYSTEM) == 0)
    GTEST_SKIP() << "this file system keeps no system attribute";
  program.SetCurrentSetupFile(file);
  program.values[0] = 9;
  program.MarkSetupEdited();

  // Unlike the read-only case, the same warning is shown and the save still goes through: the new
  // value 9 is in the file and the old value 1 is in its .BAK.
  EXPECT_TRUE(program.SaveSetup());
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("The file is set to Read Only.  Fix it before saving the file", ProgramFakes::boxes[0].text);
  EXPECT_EQ(9, Key(file, "CARD_0", "Value"));
  EXPECT_EQ(1, Key(file + ".BAK", "CARD_0", "Value"));
  EXPECT_FALSE(program.SetupEdited());
  EXPECT_EQ(1, program.saves);
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SetupFiles, RewriteKeepsSectionsOfCardsNotInUseAndBacksUp) {
  std::string config = Path("TQ31CFG.CFG");
  // The CARD_3 and IRIG_3 sections belong to no card this program reads, so only the rewrite's own
  // keeping of foreign sections can preserve them.
  WriteWholeFile(config, "[CARD_0]\r\nValue=1\r\n[CARD_3]\r\nValue=33\r\n[IRIG_3]\r\nSourceFormat=IRIG A\r\n");
  program.values[0] = 7;
  EXPECT_TRUE(program.WriteSetupFile(config));
  EXPECT_EQ(7, Key(config, "CARD_0", "Value"));
  EXPECT_EQ(33, Key(config, "CARD_3", "Value"));
  EXPECT_EQ("IRIG A", Text(config, "IRIG_3", "SourceFormat"));
  EXPECT_EQ(1, Key(config + ".BAK", "CARD_0", "Value"));
  // A second rewrite backs up the first one's result, so the card 3 set-up
  // survives in both.
  EXPECT_TRUE(program.WriteSetupFile(config));
  // The second backup copies the first rewrite's output, so card 3's 33 is now in the .BAK as
  // well.
  EXPECT_EQ(33, Key(config + ".BAK", "CARD_3", "Value"));
}

TEST_F(SetupFiles, ConfigurationFileNamesTheLastSetupFileOnlyWhenItExists) {
  std::string config = Path("TQ31CFG.CFG");
  std::string last = Path("LAST.TQ31");
  WriteWholeFile(last, "[CARD_1]\r\nValue=4\r\n");
  WriteWholeFile(config, "[CommonArea]\r\nLastSetupFile=" + last + "\r\n[CARD_0]\r\nValue=3\r\n");
  // Reading the configuration adopts LAST.TQ31 as the current file but does not load it. values[1]
  // stays 0, not the 4 that LAST.TQ31 holds.
  EXPECT_TRUE(program.ReadSetupFile(config));
  EXPECT_EQ(last, program.CurrentSetupFile().str());
  EXPECT_EQ(3, program.values[0]);
  EXPECT_EQ(0, program.values[1]);  // the configuration's own sections only

  // A fresh program is used so the current file taken from the first read cannot carry over into
  // the checks that follow.
  StandInProgram other;
  other.ResetSetupFilePaths();
  WriteWholeFile(config, "[CommonArea]\r\nLastSetupFile=" + Path("GONE.TQ31") + "\r\n");
  EXPECT_TRUE(other.ReadSetupFile(config));
  EXPECT_TRUE(other.CurrentSetupFile().IsEmpty());
  // "LastSetupFile" counts only in the configuration file itself.
  std::string user = Path("USER.TQ31");
  WriteWholeFile(user, "[CommonArea]\r\nLastSetupFile=" + last + "\r\n");
  EXPECT_TRUE(other.ReadSetupFile(user));
  EXPECT_TRUE(other.CurrentSetupFile().IsEmpty());
  // A file that does not exist makes ReadSetupFile return false.
  EXPECT_FALSE(other.ReadSetupFile(Path("NONE.TQ31")));
}

TEST_F(SetupFiles, RecallReadsTheFileAndNamesItInTheConfigurationAtOnce) {
  std::string file = Path("RECALL.TQ31");
  WriteWholeFile(file, "[CARD_0]\r\nValue=11\r\n[CARD_1]\r\nValue=12\r\n");
  // The answer is lower case while the file on disk is upper case. Windows file names are
  // case-insensitive, so the file is found, and the current name is expected in upper case.
  ProgramFakes::dialogAnswers.push_back(Path("recall.tq31"));
  program.RecallSetup();
  EXPECT_EQ(11, program.values[0]);
  EXPECT_EQ(12, program.values[1]);
  EXPECT_EQ(1, program.recalls);
  // Only the base name is compared, with the extension added back, so the folder part of the path
  // plays no role.
  EXPECT_EQ(std::string("RECALL.TQ31"), GetFileBaseName(program.CurrentSetupFile()).str() + ".TQ31");
  EXPECT_EQ(program.CurrentSetupFile().str(), Text(Path("TQ31CFG.CFG"), "CommonArea", "LastSetupFile"));
  // The recall also writes the recalled card values into the configuration file straight away.
  EXPECT_EQ(11, Key(Path("TQ31CFG.CFG"), "CARD_0", "Value"));
  ASSERT_EQ(1u, ProgramFakes::dialogTitles.size());
  EXPECT_EQ("Open File", ProgramFakes::dialogTitles[0]);
}

TEST_F(SetupFiles, RecallOfAMissingFileChangesNothing) {
  program.SetCurrentSetupFile(Path("KEEP.TQ31"));
  program.values[0] = 2;
  ProgramFakes::dialogAnswers.push_back(Path("MISSING.TQ31"));
  program.RecallSetup();
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  // The text and caption are checked exactly, together with a tone. The current file, values and
  // configuration must stay as they were.
  EXPECT_EQ("INVALID SETUP FILE..ABORT LOAD", ProgramFakes::boxes[0].text);
  EXPECT_EQ("INVALID FILE", ProgramFakes::boxes[0].caption);
  EXPECT_GT(ProgramFakes::tones, 0);
  EXPECT_EQ(Path("KEEP.TQ31"), program.CurrentSetupFile().str());
  EXPECT_EQ(2, program.values[0]);
  EXPECT_EQ(0, program.recalls);
  EXPECT_FALSE(DoesFileExist(Path("TQ31CFG.CFG").c_str()));
}

TEST_F(SetupFiles, RecallAfterAnEditAsksToSaveFirst) {
  std::string current = Path("CURRENT.TQ31");
  std::string other = Path("OTHER.TQ31");
  WriteWholeFile(other, "[CARD_0]\r\nValue=20\r\n");
  program.SetCurrentSetupFile(current);

  // Cancel: nothing happens, no dialog.
  program.values[0] = 8;
  program.MarkSetupEdited();
  // IDCANCEL answers the "save first" box. The recall must stop before any file dialog opens and
  // must keep the edit.
  ProgramFakes::boxAnswers = {IDCANCEL};
  program.RecallSetup();
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("Setup Edited Without Saving.  Save First?", ProgramFakes::boxes[0].text);
  EXPECT_EQ("SAVE", ProgramFakes::boxes[0].caption);
  // The low four bits of the box type are the button group (MB_TYPEMASK), so icon and
  // default-button flags do not affect the check.
  EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL), ProgramFakes::boxes[0].type & 0xF);
  EXPECT_TRUE(ProgramFakes::dialogTitles.empty());
  EXPECT_EQ(8, program.values[0]);

  // Yes: the edit is saved, then the other file recalled.
  ProgramFakes::boxAnswers = {IDYES};
  // With IDYES, the edit (8) is written to the current file first, and then OTHER.TQ31 is read, so
  // values[0] becomes 20 and the edited mark is cleared.
  ProgramFakes::dialogAnswers.push_back(other);
  program.RecallSetup();
  EXPECT_EQ(8, Key(current, "CARD_0", "Value"));
  EXPECT_EQ(20, program.values[0]);
  EXPECT_FALSE(program.SetupEdited());

  // No: the edit is dropped.
  program.values[0] = 9;
  program.MarkSetupEdited();
  // With IDNO, the edit 9 is lost: the recall reads 20 again, and CURRENT.TQ31 keeps the 8 saved
  // before.
  ProgramFakes::boxAnswers = {IDNO};
  ProgramFakes::dialogAnswers.push_back(other);
  program.RecallSetup();
  EXPECT_EQ(20, program.values[0]);
  EXPECT_EQ(8, Key(current, "CARD_0", "Value"));
}

TEST_F(SetupFiles, RecallStopsWhenTheSaveFirstFails) {
  std::string current = Path("RO.TQ31");
  WriteWholeFile(current, "[CARD_0]\r\nValue=1\r\n");
  // The current file is read-only, so the save chosen by IDYES fails.
  SetFileAttributesA(current.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string other = Path("OTHER.TQ31");
  WriteWholeFile(other, "[CARD_0]\r\nValue=20\r\n");
  program.SetCurrentSetupFile(current);
  program.values[0] = 8;
  program.MarkSetupEdited();
  ProgramFakes::boxAnswers = {IDYES};
  ProgramFakes::dialogAnswers.push_back(other);
  program.RecallSetup();
  // A failed save ends the recall: the edit and the edited mark stay, and AfterRecall never runs.
  EXPECT_EQ(8, program.values[0]);  // the unsaved edit is still there
  EXPECT_TRUE(program.SetupEdited());
  EXPECT_EQ(0, program.recalls);
  SetFileAttributesA(current.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Files that cannot be written: the operator is told once for each file,
// with its name and the system's reason, and the program's log has it.
class UnwrittenFiles : public SetupFiles {
 protected:
  UnwrittenFiles() {
    // The working directory moves to the scratch folder, so the error log read back from
    // Path("Tq31App.Log") is written there.
    SetCurrentDirectoryA(folder.Path().c_str());
    StartErrorLog(false, "1.00", "Tq31App", "", "Tq31App");
  }
  ~UnwrittenFiles() override {
    // LogLineWith may already have ended the log, so it is ended here only if it is still open.
    if (GlobalErrorLog) EndErrorLog(false);
  }
  static std::string Told(const std::string& path, DWORD error) {
    // This builds the exact box text: file name, the system's text for the error code, then the
    // fixed closing sentence.
    return "Cannot write " + path + ": " + SystemReasonText(error) + "  The changes of this session are not saved in it.";
  }
  // The log's line that holds text, ended the log first.
  std::string LogLineWith(const std::string& text) {
    // The log is ended before its file is read. The GlobalErrorLog check lets later calls read the
    // same file again without ending it twice.
    if (GlobalErrorLog) EndErrorLog(false);
    for (const std::string& line : SplitLines(ReadWholeFile(Path("Tq31App.Log"))))
      if (line.find(text) != std::string::npos) return line;
    return "(not logged)";
  }
};

TEST_F(UnwrittenFiles, TheSetupFileIsToldOnceWithItsReason) {
  struct Case {
    const char* name;
    bool held;  // else its folder is missing
    DWORD reason;
  } cases[] = {{"HELD.CFG", true, ERROR_SHARING_VIOLATION}, {"GONE\\TQ31CFG.CFG", false, ERROR_PATH_NOT_FOUND}};
  std::vector<std::string> told;
  for (const Case& c : cases) {
    std::string file = Path(c.name);
    if (c.held) WriteWholeFile(file, "[CARD_0]\r\nValue=1\r\n");
    program.values[0] = 6;
    {
      // For the missing-folder case an unrelated file is held, so both cases run the same code.
      // The file is released at the end of the block, before its content is checked.
      HeldOpenFile other(c.held ? file : Path("unused"));
      size_t before = ProgramFakes::boxes.size();
      EXPECT_FALSE(program.WriteSetupFile(file)) << c.name;
      // The exit after a save that failed: no second box for the same file.
      EXPECT_FALSE(program.WriteSetupFile(file)) << c.name;
      ASSERT_EQ(before + 1, ProgramFakes::boxes.size()) << c.name;
    }
    const SeenBox& box = ProgramFakes::boxes.back();
    EXPECT_EQ("WRITE FAIL", box.caption);
    EXPECT_EQ(Told(file, c.reason), box.text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), box.type & MB_ICONMASK);
    told.push_back(box.text);
    if (c.held) {
      // The held file keeps its old value, so the failed write changed nothing.
      EXPECT_EQ(1, Key(file, "CARD_0", "Value"));
    }
  }
  for (const std::string& text : told) {
    std::string line = LogLineWith(text);
    EXPECT_EQ(0u, line.find("000001  ")) << line;
  }
}

TEST_F(UnwrittenFiles, AReadOnlySetupFileIsTold) {
  std::string file = Path("READONLY.CFG");
  WriteWholeFile(file, "[CARD_0]\r\nValue=1\r\n");
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  // This probe tests whether this process can open a read-only file for writing. If it can, the
  // refusal under test would not happen, so the test is skipped.
  HANDLE probe = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    // Wine run by the administrator writes read-only files all the same.
    CloseHandle(probe);
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this process may write read-only files";
  }
  EXPECT_FALSE(program.WriteSetupFile(file));
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  // A read-only file is reported with ERROR_ACCESS_DENIED's reason text.
  EXPECT_EQ(Told(file, ERROR_ACCESS_DENIED), ProgramFakes::boxes[0].text);
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(UnwrittenFiles, ASaveThatFailsIsToldAndKeepsTheEditedMark) {
  // The folder NOWHERE does not exist, so the save fails with ERROR_PATH_NOT_FOUND.
  std::string file = Path("NOWHERE\\SAVED.TQ31");
  program.SetCurrentSetupFile(file);
  program.MarkSetupEdited();
  EXPECT_FALSE(program.SaveSetup());
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ(Told(file, ERROR_PATH_NOT_FOUND), ProgramFakes::boxes[0].text);
  EXPECT_TRUE(program.SetupEdited());
  EXPECT_EQ(0, program.saves);
}

TEST_F(UnwrittenFiles, ThePositionFileIsTold) {
  std::string path = Path("heldTq31Last.pos");
  WindowPlace mainPlace{11, 22, true};
  WindowPlace cards[PositionFileCards] = {};
  {
    HeldOpenFile other(path);
    // Two writes while the file is held open give one box, the same once-per-file rule as for
    // set-up files.
    EXPECT_FALSE(WritePositionFile(AnsiString(path), mainPlace, cards, true));
    EXPECT_FALSE(WritePositionFile(AnsiString(path), mainPlace, cards, true));
  }
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ(Told(path, ERROR_SHARING_VIOLATION), ProgramFakes::boxes[0].text);
  EXPECT_EQ(0u, LogLineWith(ProgramFakes::boxes[0].text).find("000001  "));
}

TEST(PositionFile, LiesBesideTheStartFolder) {
  // The start folder and the file name are joined with no separator, so the file lies beside the
  // folder, not inside it.
  EXPECT_EQ("C:\\TQTq31Last.pos", PositionFilePath("C:\\TQ", "Tq31Last.pos").str());
  EXPECT_EQ("C:\\TQTq27Last.pos", PositionFilePath("C:\\TQ", "Tq27Last.pos").str());
}

TEST(PositionFile, RoundTripAndTheVisibleMarksOnlyAtExit) {
  ScratchFolder folder{"position_file_test"};
  // A start folder "...\\start" inside the scratch folder keeps the file there.
  AnsiString path = PositionFilePath((folder.Path() + "\\start").c_str(), "Tq31Last.pos");
  // With the start folder "...\start", the joined name becomes "startTq31Last.pos" in the scratch
  // folder.
  EXPECT_EQ(folder.File("startTq31Last.pos"), path.str());
  WindowPlace mainPlace{11, 22, true};
  WindowPlace cards[PositionFileCards] = {{1, 2, true}, {3, 4, false}, {5, 6, false}, {7, 8, true}};
  // With the last argument false, no WasVisible key is written. Card index 3 goes to section
  // "CardNum_3" under the name "Card 4".
  EXPECT_TRUE(WritePositionFile(path, mainPlace, cards, false));
  std::string text = ReadWholeFile(path.str());
  EXPECT_EQ(std::string::npos, text.find("WasVisible"));
  EXPECT_NE(std::string::npos, text.find("[Card Position Area CardNum_3]\r\nCard 4_left=7\r\nCard 4_top=8\r\n"))
      << text;

  // This time the WasVisible marks are written, so the read-back can restore each card's Visible.
  EXPECT_TRUE(WritePositionFile(path, mainPlace, cards, true));
  WindowPlace readMain{0, 0, false};
  WindowPlace readCards[PositionFileCards];
  EXPECT_TRUE(ReadPositionFile(path, readMain, readCards));
  EXPECT_EQ(11, readMain.Left);
  EXPECT_EQ(22, readMain.Top);
  for (int i = 0; i < PositionFileCards; ++i) {
    EXPECT_EQ(cards[i].Left, readCards[i].Left);
    EXPECT_EQ(cards[i].Top, readCards[i].Top);
    EXPECT_EQ(cards[i].Visible, readCards[i].Visible);
  }
  AnsiString was;
  ReadIniString(path, "Card Position Area CardNum_1", "Card 2_WasVisible", was);
  // Card index 1 was not visible, so its mark reads "NO".
  EXPECT_STREQ("NO", was.c_str());
}

TEST(PositionFile, MissingKeysKeepThePlaces) {
  ScratchFolder folder{"position_missing_test"};
  std::string path = folder.File("Tq31Last.pos");
  // Left is missing for the main window, and card 2's left is not a number.
  WriteWholeFile(path, "[Position Area Main]\r\nTop=99\r\n[Card Position Area CardNum_2]\r\nCard 3_left=x\r\n");
  WindowPlace mainPlace{120, 140, false};
  WindowPlace cards[PositionFileCards] = {{200, 200, false}, {200, 200, false}, {200, 200, false}, {200, 200, false}};
  EXPECT_TRUE(ReadPositionFile(AnsiString(path), mainPlace, cards));
  EXPECT_EQ(120, mainPlace.Left);
  // Only Top=99 replaces a stored coordinate; every other field keeps its starting value.
  EXPECT_EQ(99, mainPlace.Top);
  EXPECT_EQ(200, cards[2].Left);  // not a number: missing
}

}  // namespace

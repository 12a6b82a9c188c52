// The installer's entries, settings file and run, with seams for the copies
// (into a driver folder of the test's own) and for the batch runs; and the
// batch runs for real through the command processor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ClockSeam.h"
#include "FakeSinks.h"
#include "FeldrunInstall.h"
#include "LogCapture.h"
#include "LogStart.h"
#include "WriteFailureReports.h"

namespace {

// Reads in binary so "\r\n" comes back exactly as written; a file that cannot be opened yields an
// empty string, which the comparisons then reject.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Binary mode keeps "\r\n" as two bytes; in text mode each "\n" would gain another "\r" on Windows
// and the settings and batch texts would not match.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Deletes a whole folder tree through the command processor and returns only when it has ended, so
// Prepare starts from an empty folder; a folder that does not exist is not an error, and its
// message is dropped by "2>nul".
void RemoveTree(const std::string& path) {
  // The quotes keep a path with blanks or "&", such as "C:\feldrun & real test", as one argument
  // instead of a command split.
  std::string command = "cmd.exe /c rmdir /s /q \"" + path + "\" 2>nul";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into the command line, so it gets the string's own buffer rather than
  // c_str().
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    // If cmd.exe cannot start, the tree stays and Prepare goes on over whatever is left.
    return;
  }
  // Waits up to 30 seconds; after that Prepare goes on even if rmdir has not finished.
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// One call of the runBatch seam: the batch file's full path and the folder it was asked to run in.
struct BatchRun {
  std::string path, folder;
};

// Filled by RecordRun in call order, so RunNames shows the order in which the run chose the batch
// files.
std::vector<BatchRun> g_runs;
std::map<std::string, DWORD> g_exitCodes;  // by batch file name; 0 when absent
std::string g_driverFolder;

// Stands in for the batch run: records the call and hands back the exit code set for that file
// name. It always returns true, so the run counts every batch file as started, and the exit code
// alone decides whether it succeeded.
bool RecordRun(const std::string& path, const std::string& folder, DWORD* exitCode) {
  g_runs.push_back({path, folder});
  // The name is the part after the last backslash, e.g. "C:\feldrun
  // test\InstallFiles\WinDriverLoad.Bat" gives "WinDriverLoad.Bat"; with no backslash, npos + 1
  // wraps to 0 and the whole path is used.
  std::string name = path.substr(path.find_last_of('\\') + 1);
  *exitCode = g_exitCodes.count(name) ? g_exitCodes[name] : 0;
  return true;
}

// The folder ends in a backslash, so the tests append file names straight to it.
std::string TestDriverFolder() { return g_driverFolder; }

SYSTEMTIME g_now;
// Has the same signature as GetLocalTime, so every stamp the code under test takes is the time in
// g_now.
void WINAPI FixedLocalTime(LPSYSTEMTIME out) { *out = g_now; }

// A start folder with InstallFiles holding the five driver files and the six
// batch files, and a driver folder of its own.
class Installer : public ::testing::Test {
 protected:
  // Builds a fresh start folder and points the code at it. Removing the old tree first keeps a
  // copied driver or a settings file from an earlier test out of this one. StartDirectory is saved
  // before it is overwritten so TearDown can put it back.
  void Prepare(const std::string& start) {
    start_ = start;
    RemoveTree(start);
    CreateDirectoryA(start.c_str(), nullptr);
    CreateDirectoryA((start + "\\InstallFiles").c_str(), nullptr);
    g_driverFolder = start + "\\drivers\\";
    CreateDirectoryA(g_driverFolder.c_str(), nullptr);
    // Each source driver holds "new <name>", so a file copied by the run can be told from one
    // already in the driver folder.
    for (const char* name : kDriverFileNames) WriteText(InstallFile(name), std::string("new ") + name);
    // Every batch file must exist, or the run shows a Missing File box; with RecordRun in place
    // their text is never executed.
    for (const BatEntryNames& entry : kBatEntryNames) WriteText(InstallFile(entry.batchFile), "@echo off\r\n");
    std::strcpy(savedStart_, StartDirectory);
    std::strcpy(StartDirectory, start.c_str());
    g_runs.clear();
    g_exitCodes.clear();
    // Starts from the system seams so that only the batch run and the driver folder are replaced.
    TheInstallerSeams = SystemInstallerSeams();
    TheInstallerSeams.runBatch = RecordRun;
    TheInstallerSeams.driverFolder = TestDriverFolder;
    // SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, millisecond: 17
    // December 2026, 09:30:15.250.
    g_now = SYSTEMTIME{2026, 12, 4, 17, 9, 30, 15, 250};
    TheClockSource.localTime = FixedLocalTime;
    FakeSinks::Install();
    // Returns the entry table to its defaults, so ticks and stamps from an earlier test do not
    // leak in.
    SetBatInfoDefaults();
  }
  void SetUp() override { Prepare("C:\\feldrun test"); }
  void TearDown() override {
    FakeSinks::Uninstall();
    TheClockSource = SystemClockSource();
    TheInstallerSeams = SystemInstallerSeams();
    std::strcpy(StartDirectory, savedStart_);
  }
  std::string InstallFile(const std::string& name) const { return start_ + "\\InstallFiles\\" + name; }
  // Keeps only the file names, so the order of runs can be compared without the start folder.
  std::vector<std::string> RunNames() const {
    std::vector<std::string> names;
    for (const BatchRun& run : g_runs) names.push_back(run.path.substr(run.path.find_last_of('\\') + 1));
    return names;
  }

  std::string start_;
  char savedStart_[260] = "";
  // Collects what is logged during the test; the tests check both its texts and its codes.
  LogCapture log_;
};

// With no settings file the load reports false and leaves the window place as passed in;
// RequireFirstLoads then ticks the two main entries.
TEST_F(Installer, AFirstStartOffersTheMainDrivers) {
  int left = 900, top = 200;
  EXPECT_FALSE(LoadInstallConfig(left, top));
  RequireFirstLoads();
  EXPECT_EQ(900, left);
  EXPECT_EQ(200, top);
  for (int i = 0; i < kBatEntries; ++i) {
    EXPECT_EQ(i < 2, BatTable[i].Checked) << i;
    EXPECT_EQ("Never", BatTable[i].DateTimeRunString.str()) << i;
    EXPECT_EQ(kBatEntryNames[i].batchFile, BatTable[i].BatFn.str()) << i;
  }
}

// Only entry 3 ticked: the main drivers, never run, are ticked again and run
// first, each batch file in InstallFiles as its folder.
TEST_F(Installer, TheTickedEntriesRunInOrderFromTheirFolder) {
  BatTable[3].Checked = true;
  RunResult result = RunDriverLoads(nullptr);
  // Entries 0 and 1 have never run, so they come before entry 3 even though only entry 3 was
  // ticked.
  std::vector<std::string> expected = {"WinDriverLoad.Bat", "QuorvaneLoadCards.Bat", "Tq38P2_KpLoad.Bat"};
  EXPECT_EQ(expected, RunNames());
  for (const BatchRun& run : g_runs) {
    // The folder is passed without a trailing backslash, while the path's folder part keeps one.
    EXPECT_EQ(start_ + "\\InstallFiles", run.folder);
    EXPECT_EQ(start_ + "\\InstallFiles\\", run.path.substr(0, run.path.find_last_of('\\') + 1));
  }
  EXPECT_TRUE(result.failures.empty());
  // batchesRun counts only batch files that succeeded; here all three.
  EXPECT_EQ(3, result.batchesRun);
  for (int i : {0, 1, 3}) {
    EXPECT_TRUE(BatTable[i].HasRun) << i;
    EXPECT_FALSE(BatTable[i].Checked) << i;
  }
  std::vector<std::string> logged = log_.Texts();
  // One log entry for each batch file started.
  ASSERT_EQ(3u, logged.size());
  EXPECT_EQ("Running " + InstallFile("WinDriverLoad.Bat"), logged[0]);
  EXPECT_EQ(3, log_.Entries()[2].code);
}

// Entry 1's batch file is removed: it is skipped with a box, and entries 0 and 5 still run.
TEST_F(Installer, AMissingBatchFileGetsItsBoxAndTheRunGoesOn) {
  DeleteFileA(InstallFile("QuorvaneLoadCards.Bat").c_str());
  BatTable[5].Checked = true;
  RunResult result = RunDriverLoads(nullptr);
  std::vector<std::string> expected = {"WinDriverLoad.Bat", "Tq58P2_KpLoad.Bat"};
  EXPECT_EQ(expected, RunNames());
  const std::string text = "The bat file " + InstallFile("QuorvaneLoadCards.Bat") + " Does NOT Exist\r\n" +
                           "  Find it and put it in this directory";
  ASSERT_EQ(1u, FakeSinks::boxes.size());
  EXPECT_EQ(text, FakeSinks::boxes[0].text);
  EXPECT_EQ("Missing File", FakeSinks::boxes[0].caption);
  bool logged = false;
  // The box text must also be logged, with code 1.
  for (const LoggedEntry& entry : log_.Entries()) logged = logged || (entry.code == 1 && entry.text == text);
  EXPECT_TRUE(logged);
  // A skipped entry stays ticked and unstamped, so the next click tries it again.
  EXPECT_TRUE(BatTable[1].Checked);
  EXPECT_FALSE(BatTable[1].HasRun);
  EXPECT_EQ("Never", BatTable[1].DateTimeRunString.str());
}

TEST_F(Installer, ASuccessfulRunIsStampedWithTheLocalTime) {
  RunDriverLoads(nullptr);
  EXPECT_EQ(2026, BatTable[0].Year);
  EXPECT_EQ("12/17/2026 09:30:15.250", BatTable[0].DateTimeRunString.str());
  // 351 is 17 December's day number counted from 1 January as day 1 (334 days January to November,
  // plus 17): 351 × 86400 + 34215.25 = 30360615.25 seconds.
  EXPECT_DOUBLE_EQ(351 * 86400.0 + 9 * 3600.0 + 30 * 60.0 + 15.25, BatTable[0].Soy);
  // Entry 2 was not ticked, so it is neither run nor stamped.
  EXPECT_EQ("Never", BatTable[2].DateTimeRunString.str());
}

// A batch file that fails is logged and shown, and neither stamped nor
// counted as run; the entry stays ticked for the next try.
TEST_F(Installer, AFailedBatchFileIsNotStamped) {
  g_exitCodes["QuorvaneLoadCards.Bat"] = 2;
  RunResult result = RunDriverLoads(nullptr);
  // Only WinDriverLoad.Bat counts; the second batch file returned exit code 2.
  EXPECT_EQ(1, result.batchesRun);
  ASSERT_EQ(1u, result.failures.size());
  EXPECT_EQ("The bat file " + InstallFile("QuorvaneLoadCards.Bat") + " ended with exit code 2: not counted as run",
            result.failures[0].str());
  // shortTexts runs parallel to failures and gives the short form shown on the window's strip.
  EXPECT_EQ("QuorvaneLoadCards.Bat failed", result.shortTexts[0].str());
  EXPECT_FALSE(BatTable[1].HasRun);
  EXPECT_TRUE(BatTable[1].Checked);
  EXPECT_EQ("Never", BatTable[1].DateTimeRunString.str());
  EXPECT_TRUE(BatTable[0].HasRun);
  EXPECT_EQ(result.failures[0].str(), log_.Texts().back());
  EXPECT_EQ(1, log_.Entries().back().code);
}

// An existing TQ38V1.sys holding "old ..." must survive the copy, while the other four files are
// copied.
TEST_F(Installer, ADriverFileInPlaceIsNeverReplaced) {
  WriteText(g_driverFolder + "TQ38V1.sys", "old TQ38V1.sys");
  RunResult result = RunDriverLoads(nullptr);
  EXPECT_EQ("old TQ38V1.sys", ReadText(g_driverFolder + "TQ38V1.sys"));
  for (const char* name : {"windrvr6.sys", "TQ38V2.sys", "TQ58V1.sys", "TQ58V2.sys"}) {
    EXPECT_EQ(std::string("new ") + name, ReadText(g_driverFolder + name)) << name;
  }
  EXPECT_TRUE(result.failures.empty());
}

TEST_F(Installer, ADriverFileThatCannotBeCopiedIsReportedAndTheRunGoesOn) {
  DeleteFileA(InstallFile("windrvr6.sys").c_str());
  RunResult result = RunDriverLoads(nullptr);
  ASSERT_EQ(1u, result.failures.size());
  // find() returning 0 checks that the message starts with this text; the error number that
  // follows varies.
  EXPECT_EQ(0u, result.failures[0].str().find("Could not copy " + InstallFile("windrvr6.sys") + " to " +
                                                g_driverFolder + "windrvr6.sys  (error "));
  EXPECT_EQ("windrvr6.sys not copied", result.shortTexts[0].str());
  // The failed copy stops neither batch file.
  EXPECT_EQ(2u, g_runs.size());
  // The copy failure is logged first, before any batch file is started.
  EXPECT_EQ(result.failures[0].str(), log_.Texts()[0]);
}

// ---- Settings file ------------------------------------------------------------

TEST_F(Installer, TheSettingsFileKeepsEveryEntry) {
  // The run stamps entries 0 and 1; the nine-decimal Soy then shows that the file keeps the value
  // to full precision.
  RunDriverLoads(nullptr);
  BatTable[4].Soy = 12345678.123456789;
  SaveInstallConfig(310, 42);
  std::string text = ReadText(start_ + "\\FeldrunConfig.cfg");
  size_t mainArea = text.find("[Main Area]");
  ASSERT_NE(std::string::npos, mainArea);
  EXPECT_LT(mainArea, text.find("[Bat Info Area_0]"));
  EXPECT_NE(std::string::npos, text.find("MainScreenPosX=310"));
  EXPECT_NE(std::string::npos, text.find("BatFn=Tq58P2_KpLoad.Bat"));
  EXPECT_NE(std::string::npos, text.find("HasRun=YES"));
  EXPECT_NE(std::string::npos, text.find("Soy=12345678.123456789"));
  EXPECT_NE(std::string::npos, text.find("DateTimeRunString=12/17/2026 09:30:15.250"));

  // Resetting the table before the load proves that the values read back come from the file.
  SetBatInfoDefaults();
  int left = 900, top = 200;
  EXPECT_TRUE(LoadInstallConfig(left, top));
  EXPECT_EQ(310, left);
  EXPECT_EQ(42, top);
  EXPECT_TRUE(BatTable[0].HasRun);
  EXPECT_EQ(2026, BatTable[1].Year);
  EXPECT_EQ(12345678.123456789, BatTable[4].Soy);
  // Entry 5 never ran, so it keeps the default -1 and "Never".
  EXPECT_EQ(-1.0, BatTable[5].Soy);
  EXPECT_EQ("Never", BatTable[5].DateTimeRunString.str());
  // An entry that has already run is not ticked again at start.
  RequireFirstLoads();
  EXPECT_FALSE(BatTable[0].Checked);
}

// A batch file name in the settings file is ignored; the names come from kBatEntryNames only.
TEST_F(Installer, OtherBatchFileNamesInTheFileAreNotUsed) {
  WriteText(start_ + "\\FeldrunConfig.cfg", "[Bat Info Area_0]\r\nBatFn=evil.bat\r\nHasRun=NO\r\n");
  WriteText(InstallFile("evil.bat"), "@echo off\r\n");
  int left = 900, top = 200;
  EXPECT_TRUE(LoadInstallConfig(left, top));
  EXPECT_EQ("WinDriverLoad.Bat", BatTable[0].BatFn.str());
  RunDriverLoads(nullptr);
  EXPECT_EQ("WinDriverLoad.Bat", RunNames().at(0));
  // A saved file is written whole again, not patched.
  SaveInstallConfig(left, top);
  EXPECT_EQ(std::string::npos, ReadText(start_ + "\\FeldrunConfig.cfg").find("evil.bat"));
}

// A settings file that another program holds (or that is read-only): the
// technician is told once, the log has it, and the file is as it was.
TEST_F(Installer, ASettingsFileThatCannotBeWrittenIsToldOnce) {
  const std::string path = start_ + "\\FeldrunConfig.cfg";
  WriteText(path, "[Main Area]\r\nMainScreenPosX=5\r\n");
  // Share mode 0 makes every other open of the file fail with a sharing violation while this
  // handle is held.
  HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  EXPECT_FALSE(SaveInstallConfig(310, 42));
  // The second failure in the same session shows no second box, which the count of one box below
  // checks.
  EXPECT_FALSE(SaveInstallConfig(310, 42));  // the close after a run
  CloseHandle(other);
  ASSERT_EQ(1u, FakeSinks::boxes.size());
  const std::string told = "Cannot write " + path + ": " + SystemReasonText(ERROR_SHARING_VIOLATION) +
                           "  The changes of this session are not saved in it.";
  EXPECT_EQ("WRITE FAIL", FakeSinks::boxes[0].caption);
  EXPECT_EQ(told, FakeSinks::boxes[0].text);
  ASSERT_FALSE(log_.Texts().empty());
  EXPECT_EQ(told, log_.Texts().back());
  // The failed writes leave the file byte for byte as it was.
  EXPECT_EQ("[Main Area]\r\nMainScreenPosX=5\r\n", ReadText(path));
}

// ---- Real runs through the command processor ---------------------------------

// The batch files run from InstallFiles under a start folder whose name has
// a blank and an ampersand, and their exit codes come back.
TEST_F(Installer, BatchFilesRunForRealFromAnAwkwardFolder) {
  // Re-prepares under a folder name with a blank and "&", then puts back the real batch runner.
  Prepare("C:\\feldrun & real test");
  TheInstallerSeams.runBatch = SystemInstallerSeams().runBatch;
  // The output file is written in the current folder, so finding it under InstallFiles proves that
  // the batch file ran there.
  WriteText(InstallFile("WinDriverLoad.Bat"), "@echo off\r\necho ran> ran-main.txt\r\n");
  // "exit /b 3" ends the batch file with exit code 3, which must reach the run as a failure.
  WriteText(InstallFile("QuorvaneLoadCards.Bat"), "@echo off\r\necho ran> ran-cards.txt\r\nexit /b 3\r\n");
  RunResult result = RunDriverLoads(nullptr);
  EXPECT_EQ(1, result.batchesRun);
  EXPECT_EQ("ran\r\n", ReadText(InstallFile("ran-main.txt")));
  EXPECT_EQ("ran\r\n", ReadText(InstallFile("ran-cards.txt")));
  ASSERT_EQ(1u, result.failures.size());
  EXPECT_NE(std::string::npos, result.failures[0].str().find("ended with exit code 3"));
  EXPECT_TRUE(BatTable[0].HasRun);
  EXPECT_FALSE(BatTable[1].HasRun);
}

}  // namespace

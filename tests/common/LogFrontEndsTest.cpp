/*
 * Drives the log front ends end to end against a real file in a scratch folder, with message boxes
 * and tones recorded by FakeSinks and the clock fixed by FakeClockSource. Each test starts a log
 * through StartErrorLog or StartErrorLogWithWindow, writes through the free functions, ends it,
 * then reads the file back as CR LF lines and compares them. The globals the front end sets are
 * checked directly. TearDown ends any log a failed test left open, so the next test starts without
 * one.
 */
#include "LogFrontEnds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "FakeSinks.h"
#include "LogStart.h"
#include "LogTestSupport.h"
#include "Speaker.h"
#include "WriteFailureReports.h"

namespace {

class FrontEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSinks::Install();
    // The fixed time 15 December 2023 01:00:12.345 gives the stamp 349:01:00:12.345000 used below:
    // 334 days through November plus 15 makes day 349.
    FakeClockSource::Install(2023, 12, 15, 1, 0, 12, 345);
    // The front end takes the current directory as its start folder, so this puts the log inside
    // the scratch folder.
    SetCurrentDirectoryA(folder.Path().c_str());
  }
  void TearDown() override {
    if (GlobalErrorLog) EndErrorLog(false);
    FakeClockSource::Uninstall();
    FakeSinks::Uninstall();
  }
  std::vector<std::string> LogLines(const std::string& path) { return SplitLines(ReadWholeFile(path)); }
  ScratchFolder folder{"front_end_test"};
};

TEST_F(FrontEnds, ProgramLogStartToEnd) {
  // Creating SYSTEM\ERLOGS first lets the log go into that folder; the other tests leave it absent
  // and find the log in the start folder instead.
  CreateDirectoryA(folder.File("SYSTEM").c_str(), nullptr);
  CreateDirectoryA(folder.File("SYSTEM\\ERLOGS").c_str(), nullptr);
  // Set to 1 so the test can see StartErrorLog put it back to 0.
  ShuttingDown = 1;
  StartErrorLog(false, "1.00", "Tq31App", "\\SYSTEM\\ERLOGS\\", "Tq31App");
  ASSERT_NE(nullptr, GlobalErrorLog);
  EXPECT_STREQ(folder.Path().c_str(), StartDirectory);
  EXPECT_EQ(0, ShuttingDown);
  EXPECT_NE(nullptr, GlobalSpeaker);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), ScreenSize[0]);

  // A dialog changed the directory: the front end goes back to the start.
  SetCurrentDirectoryA("C:\\");
  WriteErrorLog("plain", 4);
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_STREQ(folder.Path().c_str(), current);
  WriteErrorLogString(std::string("std"), 5);
  LogInfoText("c text", 6, false);
  // Only the file name after the last backslash reaches the line, followed by the line number and
  // function, as the expected text shows.
  LogWithLocation("C:\\src\\deep\\Tq31Card.cpp", 42, "SendSetup", "late", 9);
  // LogInfoLine adds a CR LF to its text, which is why an empty line follows "spaced" in the file.
  LogInfoLine("spaced", 0, false);
  EXPECT_TRUE(FakeSinks::boxes.empty());

  LogInfo("shown", 1, true);
  ASSERT_EQ(1u, FakeSinks::boxes.size());
  EXPECT_EQ("shown", FakeSinks::boxes[0].text);
  EXPECT_EQ("INFO", FakeSinks::boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), FakeSinks::boxes[0].type);

  EndErrorLog(false);
  EXPECT_EQ(nullptr, GlobalErrorLog);
  EXPECT_EQ(nullptr, GlobalSpeaker);
  // A write after the end leaves no trace: nothing follows PROGRAM END in the expected lines.
  WriteErrorLog("after end", 0);

  const std::string stamp = "  349:01:00:12.345000  ";
  std::vector<std::string> expected = {
      "000000" + stamp + "------------------PROGRAM START--------------------",
      "000000" + stamp + "Program Version 1.00",
      "000004" + stamp + "plain",
      "000005" + stamp + "std",
      "000006" + stamp + "c text",
      "000009" + stamp + "[Tq31Card.cpp:42 SendSetup()] late",
      "000000" + stamp + "spaced",
      "",
      "000001" + stamp + "shown",
      "000000" + stamp + "------------------PROGRAM END--------------------",
  };
  EXPECT_EQ(expected, LogLines(folder.File("SYSTEM\\ERLOGS\\Tq31App.Log")));
}

TEST_F(FrontEnds, CardLibraryFormWithoutLogFolder) {
  // SYSTEM\ERLOGS does not exist here, so the log is made in the start folder, and the true first
  // argument gives the DLL START and DLL END banners.
  StartErrorLog(true, "5.00", nullptr, "TQ27DLL", "\\SYSTEM\\ERLOGS\\", "TQ27DLL");
  EndErrorLog(true);
  std::vector<std::string> lines = LogLines(folder.File("TQ27DLL.Log"));
  ASSERT_EQ(3u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("  --------------------DLL START----------------------"));
  EXPECT_NE(std::string::npos, lines[1].find("  DLL Version 5.00"));
  EXPECT_NE(std::string::npos, lines[2].find("  --------------------DLL END----------------------"));
}

TEST_F(FrontEnds, WindowLogStartKeepsTheWindowAndFallsBackToStartFolder) {
  HWND fakeWindow = reinterpret_cast<HWND>(0x1234);
  StartErrorLogWithWindow(false, "1.0", fakeWindow, "FeldrunLog", "\\System\\ErLogs\\");
  EXPECT_EQ(fakeWindow, LogOwnerWindow);
  EndErrorLog(false);
  EXPECT_EQ(3u, LogLines(folder.File("FeldrunLog.Log")).size());
}

// A program whose log cannot be written tells the operator once; the lines
// come again once the file can be written.
TEST_F(FrontEnds, AProgramLogThatCannotBeWrittenIsToldOnce) {
  const std::string path = folder.File("Sondrik.Log");
  {
    HeldOpenFile other(path);
    ASSERT_TRUE(other.Held());
    // The held file makes the first writes fail, so the start banner and version line are lost
    // with both lost lines, yet only one WRITE FAIL box appears for all of them.
    StartErrorLogWithWindow(false, "1.1", nullptr, "Sondrik", "\\");
    WriteErrorLog("lost", 1);
    WriteErrorLog("lost too", 1);
    ASSERT_EQ(1u, FakeSinks::boxes.size());
    EXPECT_EQ("WRITE FAIL", FakeSinks::boxes[0].caption);
    EXPECT_EQ("Cannot write the log file " + path + ": " + SystemReasonText(ERROR_SHARING_VIOLATION) +
                  "  Nothing is logged while it cannot be written.",
              FakeSinks::boxes[0].text);
  }
  // With the other handle closed the file can be written again, and only kept and PROGRAM END
  // reach it.
  WriteErrorLog("kept", 2);
  EndErrorLog(false);
  EXPECT_EQ(1u, FakeSinks::boxes.size());
  std::vector<std::string> lines = LogLines(path);
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("  kept"));
  EXPECT_NE(std::string::npos, lines[1].find("PROGRAM END"));
}

// A card library shows no box: its log only drops the lines.
TEST_F(FrontEnds, ACardLibraryLogThatCannotBeWrittenShowsNoBox) {
  HeldOpenFile other(folder.File("TQ27DLL.Log"));
  ASSERT_TRUE(other.Held());
  StartErrorLog(true, "5.00", nullptr, "TQ27DLL", "\\SYSTEM\\ERLOGS\\", "TQ27DLL");
  WriteErrorLog("lost", 1);
  EndErrorLog(true);
  EXPECT_TRUE(FakeSinks::boxes.empty());
}

TEST_F(FrontEnds, BoxesWithoutALog) {
  ASSERT_EQ(nullptr, GlobalErrorLog);
  // Without a log, LogInfo shows nothing even when asked to, while LogInfoLine and the error calls
  // below still show their boxes.
  LogInfo("no log", 0, true);
  EXPECT_TRUE(FakeSinks::boxes.empty());
  LogInfoLine("line", 0, true);
  LogErrorWithBox("broken", 3, true);
  LogErrorWithBoxStd(std::string("broken std"), 4, true);
  // quiet asks for no box but still plays tones: three error calls give 6 tones at 100 Hz, two
  // each.
  LogErrorWithBox("quiet", 3, false);
  ASSERT_EQ(3u, FakeSinks::boxes.size());
  EXPECT_EQ("line\r\n", FakeSinks::boxes[0].text);
  EXPECT_EQ("INFO", FakeSinks::boxes[0].caption);
  EXPECT_EQ("broken", FakeSinks::boxes[1].text);
  EXPECT_EQ("ERROR", FakeSinks::boxes[1].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), FakeSinks::boxes[1].type);
  EXPECT_EQ("broken std", FakeSinks::boxes[2].text);
  // Each error played the double buzz: 4 tones (plus the speaker's silent 0,0).
  size_t buzzes = 0;
  for (const auto& tone : FakeSinks::tones) buzzes += tone.first == 100;
  EXPECT_EQ(6u, buzzes);
  // No log was started, so TearDown ends nothing, and the speaker used for the tones is freed
  // here.
  FreeSpeaker();
}

TEST_F(FrontEnds, ErrorEntriesAreLogged) {
  StartErrorLog(false, "9.0", "Lorvano", "", "Lorvano");
  LogErrorWithBox("failed", 12, true);
  LogErrorWithBoxStd(std::string("failed std"), 13, false);
  EndErrorLog(false);
  std::vector<std::string> lines = LogLines(folder.File("Lorvano.Log"));
  // Five lines: the two start lines, the two error entries and the end banner; the code column
  // carries 12 and 13, and only the first call asks for a box.
  ASSERT_EQ(5u, lines.size());
  EXPECT_NE(std::string::npos, lines[2].find("000012  "));
  EXPECT_NE(std::string::npos, lines[2].find("  failed"));
  EXPECT_NE(std::string::npos, lines[3].find("000013  "));
  EXPECT_EQ(1u, FakeSinks::boxes.size());
}

TEST_F(FrontEnds, GetLogTimeReadsTheLogClock) {
  EXPECT_EQ(-1.0, GetLogTime());  // no log: no crash
  StartErrorLog(false, "1.00", "T", "", "T");
  FakeClockSource::count = 1500000;
  // The log time is day of year times 86400, plus 3612.345 for 01:00:12.345, plus the counter's
  // 1500000 ticks at 1000000 per second, which is 1.5 s.
  EXPECT_DOUBLE_EQ(349 * 86400.0 + 3612.345 + 1.5, GetLogTime());
  EndErrorLog(false);
}

}  // namespace

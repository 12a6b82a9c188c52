/*
 * Tests qenerrorlog end to end: the exact line layout, the clock repair notes, what happens while
 * its mutexes are held, abandoned or missing, sharing the file with a reader, reopening, the
 * observer callback, writers in two threads and two processes, and the log-path rules. The fixture
 * installs a fake clock at 2023-12-15 01:00:12.345 in SetUp and removes it in TearDown. Each test
 * writes through Write and calls CloseFile before reading the file. Writers are kept apart by a
 * named mutex whose name is ERRORLOGGING_ followed by the file's base name and the process id;
 * some tests open it themselves to hold it.
 */
#include "ErrorLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "Conversions.h"
#include "LogStart.h"
#include "LogTestSupport.h"

namespace {

class LogFile : public ::testing::Test {
 protected:
  // 15 December is the 349th day of 2023, so every line stamped at this moment reads
  // 349:01:00:12.345000.
  void SetUp() override { FakeClockSource::Install(2023, 12, 15, 1, 0, 12, 345); }
  void TearDown() override { FakeClockSource::Uninstall(); }
  ScratchFolder folder{"log_file_test"};
  std::string path = folder.File("Unit.Log");
};

TEST_F(LogFile, ExactLineLayout) {
  // The code is zero-padded to six characters with the sign counted among them, longer codes are
  // not cut, and an empty text still leaves its two separating blanks.
  struct Case { int code; const char* text; const char* line; } cases[] = {
      {7, "seven", "000007  349:01:00:12.345000  seven"},
      {-1, "minus", "-00001  349:01:00:12.345000  minus"},
      {123456789, "nine digits", "123456789  349:01:00:12.345000  nine digits"},
      {0, "", "000000  349:01:00:12.345000  "},
  };
  {
    qenerrorlog log(path.c_str(), nullptr);
    // The constructor creates the file empty before any entry is written.
    EXPECT_EQ("", ReadWholeFile(path));  // created empty
    for (const auto& c : cases) log.Write(c.text, c.code);
    log.CloseFile();
  }
  std::string text = ReadWholeFile(path);
  ASSERT_EQ('\n', text.back());
  std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(4u, lines.size());
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cases[i].line, lines[i]);
}

TEST_F(LogFile, SecondsAtTheMinute) {
  // 100 ns ticks: 0.4 us below the minute rounds to 60.000000; exactly on
  // the minute is 00.000000 of the next minute.
  FakeClockSource::Install(2023, 1, 1, 0, 0, 59, 999);
  // At 10,000,000 ticks per second the count is in 100 ns steps: 9996 ticks past 59.999 s is
  // 59.9999996 s, which rounds at six decimals to 60.000000, and 10000 ticks is exactly 60 s,
  // carried into the minute.
  FakeClockSource::frequency = 10000000;
  qenerrorlog log(path.c_str(), nullptr);
  FakeClockSource::count = 9996;
  log.Write("below", 0);
  FakeClockSource::count = 10000;
  log.Write("on", 0);
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("000000  001:00:00:60.000000  below", lines[0]);
  EXPECT_EQ("000000  001:00:01:00.000000  on", lines[1]);
}

TEST_F(LogFile, RepairNotes) {
  qenerrorlog log(path.c_str(), nullptr);
  // Past 367 days: the clock's base is reset to the PC's time.
  FakeClockSource::count = 400LL * 86400 * 1000000;
  // The base is reset from the PC's time, so the line still reads 349:01:00:12.345 but carries the
  // REINIT note after its text.
  log.Write("late", 1);
  // A PC time of day 0, midnight, reads as 0: a new clock is made.
  FakeClockSource::now.wMonth = 1;
  FakeClockSource::now.wDay = 0;
  FakeClockSource::now.wHour = FakeClockSource::now.wMinute = FakeClockSource::now.wSecond = 0;
  FakeClockSource::now.wMilliseconds = 0;
  FakeClockSource::count += 5LL * 86400 * 1000000;  // past the year again, from a zero base
  // This reset reads a PC time of zero, so 400 more days later the line gets both notes and its
  // time reads all zeros.
  log.clock.load()->ResetTimeBase();
  FakeClockSource::count += 400LL * 86400 * 1000000;
  log.Write("both", 2);
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("000001  349:01:00:12.345000  late  >>>> HAD TO REINIT ErrorLog TIMER", lines[0]);
  EXPECT_EQ("000002  000:00:00:00.000000  both  >>>> HAD TO REINIT ErrorLog TIMER  >>>> HAD TO USE THE CPU TIME",
            lines[1]);
}

// A thread holds the clock's own mutex while Write runs. Write does not wait for it; it makes a
// new clock, adds the CPU time note and swaps the new clock into log.clock.
TEST_F(LogFile, ClockHeldElsewhereIsReplacedButStaysAlive) {
  qenerrorlog log(path.c_str(), nullptr);
  Ctimerclass* first = log.clock.load();
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    WaitForSingleObject(first->mutex, INFINITE);
    SetEvent(taken);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(first->mutex);
  });
  WaitForSingleObject(taken, INFINITE);
  log.Write("held", 3);
  SetEvent(release);
  holder.join();
  EXPECT_NE(first, log.clock.load());
  // A reader that still held the old clock (GetLogTime) can go on using it.
  EXPECT_EQ(349 * 86400.0 + 3612.345, first->GetTime());
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("000003  349:01:00:12.345000  held  >>>> HAD TO USE THE CPU TIME", lines[0]);
  CloseHandle(taken);
  CloseHandle(release);
}

TEST_F(LogFile, LongTextIsCutAndTheLineStillEnds) {
  qenerrorlog log(path.c_str(), nullptr);
  FakeClockSource::count = 400LL * 86400 * 1000000;  // with a note
  // 40000 characters overflow the line buffer. The file receives LineBufferSize - 1 bytes, with
  // the text cut so that the note and the CRLF still end the line.
  log.Write(std::string(40000, 'x'), 5);
  log.CloseFile();
  std::string text = ReadWholeFile(path);
  EXPECT_EQ(static_cast<size_t>(qenerrorlog::LineBufferSize - 1), text.size());
  const std::string tail = "x  >>>> HAD TO REINIT ErrorLog TIMER\r\n";
  EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
}

// Write gives up on a mutex that another holder keeps, so the entry is dropped instead of the call
// blocking; once the mutex is released the next entry is written.
TEST_F(LogFile, EntryDroppedWhileAnotherHolderKeepsTheMutex) {
  qenerrorlog log(path.c_str(), nullptr);
  std::string name = "ERRORLOGGING_Unit" + DoubleToFixedString(GetCurrentProcessId(), 12, 0);
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HANDLE same = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    ASSERT_NE(nullptr, same);
    WaitForSingleObject(same, INFINITE);
    SetEvent(taken);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(same);
    CloseHandle(same);
  });
  WaitForSingleObject(taken, INFINITE);
  log.Write("dropped", 0);
  SetEvent(release);
  holder.join();
  log.Write("kept", 0);
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("kept"));
  CloseHandle(taken);
  CloseHandle(release);
}

// The next waiter on an abandoned mutex gets WAIT_ABANDONED, and the log treats that as owning it,
// so both lines are written.
TEST_F(LogFile, AbandonedMutexCountsAsObtained) {
  qenerrorlog log(path.c_str(), nullptr);
  std::string name = "ERRORLOGGING_Unit" + DoubleToFixedString(GetCurrentProcessId(), 12, 0);
  std::thread([&] {
    HANDLE same = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    WaitForSingleObject(same, INFINITE);
    CloseHandle(same);  // the thread ends holding it
  }).join();
  log.Write("after abandon", 0);
  log.Write("and again", 0);
  log.CloseFile();
  EXPECT_EQ(2u, SplitLines(ReadWholeFile(path)).size());
}

TEST_F(LogFile, WithoutItsMutexEveryEntryIsDropped) {
  // An event of the mutex's name keeps the mutex from being made.
  std::string name = "ERRORLOGGING_NoMutex" + DoubleToFixedString(GetCurrentProcessId(), 12, 0);
  HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  std::string noMutexPath = folder.File("NoMutex.Log");
  {
    qenerrorlog log(noMutexPath.c_str(), nullptr);
    // Because the mutex was never made, Lock fails and every Write is dropped, but the file is
    // still created empty.
    EXPECT_EQ(nullptr, log.mutex);
    EXPECT_FALSE(log.Lock());
    log.Write("lost", 0);
  }
  CloseHandle(squatter);
  EXPECT_EQ("", ReadWholeFile(noMutexPath));
}

TEST_F(LogFile, ReaderAndEraseWhileWritten) {
  qenerrorlog log(path.c_str(), nullptr);
  log.Write("first", 0);
  // The log viewer opens the file while the module has it open...
  EXPECT_NE(std::string::npos, ReadWholeFile(path).find("first"));
  // ...and its Erase empties it and writes one line.
  HANDLE erase = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, erase);
  DWORD written = 0;
  WriteFile(erase, "erased\r\n", 8, &written, nullptr);
  CloseHandle(erase);
  log.Write("second", 0);
  log.CloseFile();
  std::string text = ReadWholeFile(path);
  EXPECT_EQ(std::string::npos, text.find('\0')) << "a hole of zeros";
  std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("erased", lines[0]);
  EXPECT_NE(std::string::npos, lines[1].find("second"));
}

TEST_F(LogFile, FileReopenedAfterCloseIsEmptiedAndObserverSeesLines) {
  static std::vector<std::string> seen;
  seen.clear();
  // The observer receives each formatted line including its CRLF.
  qenerrorlog log(path.c_str(), [](const char* line) { seen.push_back(line); });
  EXPECT_TRUE(log.hasObserver);
  log.Write("one", 0);
  log.CloseFile();
  // After CloseFile the file handle is null, so this Write opens the file again and empties it;
  // only two remains in the file while the observer saw both lines.
  log.Write("two", 0);  // a null handle makes the file anew
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("two"));
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("000000  349:01:00:12.345000  one\r\n", seen[0]);
}

// Installed as the local-time source so that resetting the clock throws.
void WINAPI RaisingLocalTime(LPSYSTEMTIME) { throw std::runtime_error("local time"); }

TEST_F(LogFile, ExceptionAbandonsTheLineButReleasesAndCallsTheObserver) {
  static std::vector<std::string> seen;
  seen.clear();
  qenerrorlog log(path.c_str(), [](const char* line) { seen.push_back(line); });
  log.Write("kept", 4);
  // Past the year the clock is reset, and reading the PC time then raises.
  FakeClockSource::count = 400LL * 86400 * 1000000;
  TheClockSource.localTime = RaisingLocalTime;
  // Write catches the throw and drops the line, yet still calls the observer with the buffer as it
  // stood, which is the previous line.
  log.Write("abandoned", 5);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(seen[0], seen[1]);  // the buffer as it stood
  // The log mutex was released: another thread can still write.
  FakeClockSource::Install(2023, 12, 15, 1, 0, 12, 345);
  log.clock.load()->ResetTimeBase();
  std::thread([&] { log.Write("after", 6); }).join();
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("000004  349:01:00:12.345000  kept", lines[0]);
  EXPECT_EQ("000006  349:01:00:12.345000  after", lines[1]);
}

TEST_F(LogFile, UnwritableFileDropsEntriesAndRetries) {
  std::string blocked = folder.File("Blocked.Log");
  qenerrorlog log(blocked.c_str(), nullptr);
  // Share mode 0 blocks the log's own open, so the entry is lost and the handle stays null; the
  // next Write tries the open again.
  HANDLE exclusive = CreateFileA(blocked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, exclusive);
  log.Write("lost", 0);
  EXPECT_EQ(nullptr, log.file);
  CloseHandle(exclusive);
  log.Write("found", 0);
  log.CloseFile();
  std::vector<std::string> lines = SplitLines(ReadWholeFile(blocked));
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("found"));
}

// Every line of the form the log writes, each tag's numbers complete.
void ExpectIntactLines(const std::string& text, const std::set<std::string>& tags, int perTag) {
  // A six-digit code, the time stamp, then a tag and a number; SplitLines hands each line over
  // without its line ending.
  static const std::regex lineForm(R"(\d{6}  \d{3}:\d{2}:\d{2}:\d{2}\.\d{6}  (\w+) (\d+))");
  std::map<std::string, std::set<int>> numbers;
  for (const std::string& line : SplitLines(text)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, lineForm)) << "[" << line << "]";
    numbers[match[1]].insert(std::stoi(match[2]));
  }
  // Each tag must show perTag distinct numbers, so no line was lost or merged with another.
  for (const std::string& tag : tags) EXPECT_EQ(static_cast<size_t>(perTag), numbers[tag].size()) << tag;
}

TEST(LogWriters, TwoThreadsEveryLineIntact) {
  ScratchFolder folder("log_threads_test");
  std::string path = folder.File("Threads.Log");
  qenerrorlog log(path.c_str(), nullptr);
  const int count = 2000;
  auto writer = [&](const char* tag) {
    // Both threads write through the same log object at the same time, each sending count lines
    // tagged with its name.
    for (int i = 0; i < count; ++i) log.Write(std::string(tag) + " " + std::to_string(i), 0);
  };
  std::thread a(writer, "alpha"), b(writer, "beta");
  a.join();
  b.join();
  log.CloseFile();
  ExpectIntactLines(ReadWholeFile(path), {"alpha", "beta"}, count);
}

TEST(LogWriters, TwoProcessesEveryLineIntact) {
  ScratchFolder folder("log_process_test");
  std::string path = folder.File("Shared.Log");
  const int count = 2000;
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "TQ_COMMON_LOG_WRITERS_GO");
  ASSERT_NE(nullptr, go);
  HANDLE ready = CreateSemaphoreA(nullptr, 0, 2, "TQ_COMMON_LOG_WRITERS_READY");
  ASSERT_NE(nullptr, ready);
  PROCESS_INFORMATION writers[2] = {};
  const char* tags[2] = {"left", "right"};
  // The same file under two spellings: the guard goes by the file, not its name.
  const std::string paths[2] = {path, folder.File("SHARED.LOG")};
  for (int i = 0; i < 2; ++i) {
    // Each writer gets the path, its tag, the line count, and the names of the start event and the
    // ready semaphore.
    std::string command = "common_log_writer.exe \"" + paths[i] + "\" " + tags[i] + " " + std::to_string(count) +
                          " TQ_COMMON_LOG_WRITERS_GO TQ_COMMON_LOG_WRITERS_READY";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &writers[i]))
        << GetLastError();
  }
  // Both have made their log and opened the file (which empties it) before
  // either writes its numbered lines; a "ready" line may be lost to that. A
  // busy machine can take seconds to start a process, so each says so.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 60000)) << "writer " << i;
  // The manual-reset event lets both writers go at once so their lines interleave.
  SetEvent(go);
  for (auto& writer : writers) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer.hProcess, 60000));
    DWORD code = 1;
    GetExitCodeProcess(writer.hProcess, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(writer.hProcess);
    CloseHandle(writer.hThread);
  }
  CloseHandle(ready);
  CloseHandle(go);
  ExpectIntactLines(ReadWholeFile(path), {"left", "right"}, count);
}

struct PathCase {
  const char* name;
  const char* folder;
  const char* defaultName;
  bool ok;
  const char* expected;  // "~" stands for StartDirectory
};

// MakeLogFileName puts the file in the folder under StartDirectory when that folder exists, and
// otherwise gives a bare default name plus .Log. With an empty folder the default name is used
// instead of the given name, with no default it is LogFile.Log, and with no name the call fails.
// MakeFolderLogFileName falls back to StartDirectory itself when the folder is missing or null.
TEST(LogPaths, PlainAndWindowRules) {
  ScratchFolder folder("log_path_test");
  CreateDirectoryA(folder.File("SYSTEM").c_str(), nullptr);
  CreateDirectoryA(folder.File("SYSTEM\\ERLOGS").c_str(), nullptr);
  // StartDirectory is set to the scratch folder so that the ~ in the expected paths expands to it.
  std::strcpy(StartDirectory, folder.Path().c_str());
  const PathCase plain[] = {
      {"Tq31App", "\\SYSTEM\\ERLOGS\\", "Tq31App", true, "~\\SYSTEM\\ERLOGS\\Tq31App.Log"},
      {"Tq31App", "\\MISSING\\", "Default", true, "Default.Log"},
      {"Lorvano", "", "Lorvano", true, "Lorvano.Log"},
      {"Named", "", "Other", true, "Other.Log"},
      {"Named", nullptr, nullptr, true, "LogFile.Log"},
      {nullptr, nullptr, nullptr, false, ""},
  };
  for (const auto& c : plain) {
    // out starts as junk, so a failing call is seen to leave it empty.
    char out[260] = "junk";
    EXPECT_EQ(c.ok, MakeLogFileName(c.name, c.folder, c.defaultName, out));
    std::string expected = c.expected;
    if (expected[0] == '~') expected = folder.Path() + expected.substr(1);
    EXPECT_EQ(expected, out) << (c.name ? c.name : "null");
  }
  const PathCase window[] = {
      {"FeldrunLog", "\\SYSTEM\\ERLOGS\\", nullptr, true, "~\\SYSTEM\\ERLOGS\\FeldrunLog.Log"},
      {"FeldrunLog", "\\System\\Missing\\", nullptr, true, "~\\FeldrunLog.Log"},
      {"Sondrik", "\\", nullptr, true, "~\\Sondrik.Log"},
      {"Sondrik", nullptr, nullptr, true, "~\\Sondrik.Log"},
      {nullptr, "\\", nullptr, false, ""},
  };
  for (const auto& c : window) {
    char out[260] = "junk";
    EXPECT_EQ(c.ok, MakeFolderLogFileName(c.name, c.folder, out));
    std::string expected = c.expected;
    if (!expected.empty() && expected[0] == '~') expected = folder.Path() + expected.substr(1);
    EXPECT_EQ(expected, out) << (c.name ? c.name : "null");
  }
}

}  // namespace

// The abnormal-termination handler: the registered shut-down runs on the
// user-interface thread whichever thread fails, the failing thread is known
// to the shut-down, and the process ends with code 3 after it, never under
// an unanswered "WRITE FAIL" box; and the single-instance check's box and
// end.
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AbnormalTermination.h"
#include "Classes.h"
#include "LogStart.h"
#include "LogTestSupport.h"
#include "MessageBoxSeam.h"
#include "ProcessEnd.h"
#include "ProgramTestSupport.h"
#include "SingleInstance.h"
#include "WriteFailureReports.h"

namespace {

// What the test sees of one run of the handler.
struct Seen {
  std::atomic<int> shutDowns{0};
  std::atomic<DWORD> shutDownThread{0};
  std::atomic<bool> failingThreadKnown{false};
  std::atomic<int> endCode{-1};
  std::atomic<int> shutDownsAtEnd{-1};
};
Seen* seen = nullptr;

void RecordEnd(UINT code) {
  seen->shutDownsAtEnd = seen->shutDowns.load();
  seen->endCode = static_cast<int>(code);
}

// A box that the operator answers after holdMs; meanwhile it serves the
// messages, as a real box does. It notes whether the process had ended
// by the answer.
struct AnsweredBox {
  std::string text;
  HWND owner;
  DWORD thread;
  int endCodeAtAnswer;
};
std::vector<AnsweredBox> answered;
DWORD holdMs = 0;

int WINAPI HoldBox(HWND owner, LPCSTR text, LPCSTR, UINT) {
  const ULONGLONG answerAt = GetTickCount64() + holdMs;
  while (GetTickCount64() < answerAt) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  answered.push_back({text, owner, GetCurrentThreadId(), seen->endCode.load()});
  return IDOK;
}

class Termination : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = &record;
    SetCurrentDirectoryA(folder.Path().c_str());
    SaveStartDirectory();
    StartErrorLog(false, "1.0", "TermTest", "", "TermTest");
    savedEnd = EndProcessNow;
    EndProcessNow = RecordEnd;
  }
  void TearDown() override {
    EndProcessNow = savedEnd;
    std::set_terminate(nullptr);
    if (GlobalErrorLog) EndErrorLog(false);
    seen = nullptr;
  }
  // A shut-down that notes where it ran and whether it could tell which
  // thread failed.
  void InstallRecordingShutDown(DWORD failing) {
    shutDown.Install([this, failing] {
      record.shutDownThread = GetCurrentThreadId();
      record.failingThreadKnown = failing != 0 && IsFailingThread(failing);
      ++record.shutDowns;
    });
  }
  // Serves sent messages, as the program's message loop does, until done.
  void PumpUntil(const std::function<bool()>& done) {
    for (int waited = 0; waited < 20000 && !done(); waited += 5) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      CheckSynchronize();
    }
  }
  // Runs the terminate handler on a thread of its own, with the recording
  // shut-down installed for it, while this thread serves the messages. The
  // failing thread's id is known only once it runs; it waits for the go so
  // that the shut-down can be given it first.
  void FailOnAnotherThread() {
    std::atomic<DWORD> failingId{0};
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> handlerReturned{false};
    std::thread failing([&] {
      failingId = GetCurrentThreadId();
      WaitForSingleObject(go, INFINITE);
      AbnormalTerminationHandler();
      handlerReturned = true;
    });
    while (!failingId) Sleep(1);
    InstallRecordingShutDown(failingId);
    SetEvent(go);
    PumpUntil([&] { return handlerReturned.load(); });
    failing.join();
    CloseHandle(go);
  }
  std::string Log() { return ReadWholeFile(folder.File("TermTest.Log")); }

  ScratchFolder folder{"termination_test"};
  ProgramFakesScope fakes;
  Seen record;
  TerminationShutDown shutDown;
  void (*savedEnd)(UINT) = nullptr;
};

TEST_F(Termination, AnotherThreadFailingGetsTheShutDownRunOnTheUserInterfaceThread) {
  FailOnAnotherThread();
  EXPECT_EQ(std::get_terminate(), &AbnormalTerminationHandler);

  EXPECT_EQ(1, record.shutDowns.load());
  EXPECT_EQ(GetCurrentThreadId(), record.shutDownThread.load());
  EXPECT_TRUE(record.failingThreadKnown.load());
  EXPECT_FALSE(IsFailingThread(GetCurrentThreadId()));
  // The process ends after the shut-down, with code 3.
  EXPECT_EQ(3, record.endCode.load());
  EXPECT_EQ(1, record.shutDownsAtEnd.load());
  EXPECT_GE(ProgramFakes::tones, 2);  // the double buzz
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("005000  ")) << log;
  EXPECT_NE(std::string::npos, log.find("Abnormal Program Termination")) << log;
}

// The failing thread's log line cannot be written: it shows no box itself;
// the user-interface thread tells it, owned by the main window, and the
// process ends only after the answer.
TEST_F(Termination, AFailingThreadsUnwritableLogIsToldByTheUserInterfaceThreadBeforeTheEnd) {
  EndErrorLog(false);
  const std::string logPath = folder.File("Held.Log");
  HeldOpenFile held(logPath);
  ASSERT_TRUE(held.Held());
  GlobalErrorLog = new qenerrorlog(logPath.c_str(), nullptr);
  GlobalErrorLog->unwritableReport = ReportUnwritableLog;  // as a program's log start sets it
  HWND mainWindow = CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  SetWriteFailBoxOwner(mainWindow);
  answered.clear();
  holdMs = 300;
  ShowMessageBox = HoldBox;

  FailOnAnotherThread();
  SetWriteFailBoxOwner(nullptr);
  DestroyWindow(mainWindow);

  ASSERT_EQ(1u, answered.size());
  EXPECT_EQ(0u, answered[0].text.find("Cannot write the log file " + logPath + ": ")) << answered[0].text;
  EXPECT_EQ(GetCurrentThreadId(), answered[0].thread);
  EXPECT_EQ(mainWindow, answered[0].owner);
  EXPECT_EQ(-1, answered[0].endCodeAtAnswer) << "the process ended under the box";
  EXPECT_EQ(1, record.shutDowns.load());
  EXPECT_EQ(3, record.endCode.load());
}

// A box of the shut-down itself, answered only after the handler's wait for
// the user-interface thread would have run out.
TEST_F(Termination, AShutDownBoxAnsweredAfterTheWaitStillComesBeforeTheEnd) {
  answered.clear();
  holdMs = 11000;  // the handler waits 10 s for a user-interface thread that does not answer
  ShowMessageBox = HoldBox;
  const std::string file = folder.File("SHUTDOWN.CFG");
  shutDown.Install([this, &file] {
    ReportUnwrittenFile(file.c_str(), ERROR_ACCESS_DENIED);
    ++record.shutDowns;
  });
  std::atomic<bool> handlerReturned{false};
  std::thread failing([&] {
    AbnormalTerminationHandler();
    handlerReturned = true;
  });
  PumpUntil([&] { return handlerReturned.load(); });
  failing.join();

  ASSERT_EQ(1u, answered.size());
  EXPECT_EQ(-1, answered[0].endCodeAtAnswer) << "the process ended under the box";
  EXPECT_EQ(3, record.endCode.load());
  EXPECT_EQ(1, record.shutDownsAtEnd.load());
}

TEST_F(Termination, OnTheUserInterfaceThreadTheShutDownRunsAtOnce) {
  InstallRecordingShutDown(0);
  AbnormalTerminationHandler();
  EXPECT_EQ(1, record.shutDowns.load());
  EXPECT_EQ(GetCurrentThreadId(), record.shutDownThread.load());
  EXPECT_EQ(1, record.shutDownsAtEnd.load());
  EXPECT_EQ(3, record.endCode.load());
  EXPECT_FALSE(IsFailingThread(GetCurrentThreadId()));
}

TEST_F(Termination, AShutDownThatFailsStillEndsTheProcess) {
  shutDown.Install([] { throw std::runtime_error("shut-down"); });
  AbnormalTerminationHandler();
  EXPECT_EQ(3, record.endCode.load());
}

TEST_F(Termination, WithoutAShutDownTheHandlerOnlyLogsAndEnds) {
  {
    TerminationShutDown gone;
    gone.Install([this] { ++record.shutDowns; });
  }
  std::thread failing([] { AbnormalTerminationHandler(); });
  failing.join();  // nothing to wait for: no message is pumped meanwhile
  EXPECT_EQ(0, record.shutDowns.load());
  EXPECT_EQ(3, record.endCode.load());
  EXPECT_NE(std::string::npos, Log().find("Abnormal Program Termination"));
}

TEST(SingleInstanceEnd, ASecondCopySaysSoAndEndsWithTheGivenCode) {
  ProgramFakesScope fakes;
  static int endedWith;
  endedWith = -1;
  void (*savedEnd)(UINT) = EndProcessNow;
  EndProcessNow = [](UINT code) { endedWith = static_cast<int>(code); };
  HANDLE savedInstance = InstanceMutex;
  InstanceMutex = nullptr;
  std::string name = "Protect EndTest " + std::to_string(GetCurrentProcessId());

  EndIfAlreadyRunning(name.c_str(), nullptr, 3);  // the first copy goes on
  EXPECT_EQ(-1, endedWith);
  EXPECT_TRUE(ProgramFakes::boxes.empty());

  EndIfAlreadyRunning(name.c_str(), nullptr, 3);
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!", ProgramFakes::boxes[0].text);
  EXPECT_EQ("RUN FAIL", ProgramFakes::boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK), ProgramFakes::boxes[0].type);
  EXPECT_EQ(3, endedWith);

  CloseHandle(InstanceMutex);
  InstanceMutex = savedInstance;
  EndProcessNow = savedEnd;
}

}  // namespace

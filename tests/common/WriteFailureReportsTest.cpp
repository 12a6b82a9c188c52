// Where the "WRITE FAIL" box shows: always on the user-interface thread,
// owned by the main window while there is one; a failure met on another
// thread is left to that thread and told from its message loop.
#include "WriteFailureReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes.h"
#include "LogTestSupport.h"
#include "MessageBoxSeam.h"

namespace {

struct Box {
  std::string text, caption;
  HWND owner;
  DWORD thread;
  bool showing;  // WriteFailBoxShowing while it is up
};
std::vector<Box> boxes;

int WINAPI RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
  boxes.push_back({text, caption, owner, GetCurrentThreadId(), WriteFailBoxShowing()});
  return IDOK;
}

class WriteFailBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    ShowMessageBox = RecordBox;
    // A message-only window stands in for the main window.
    mainWindow = CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, mainWindow);
  }
  void TearDown() override {
    SetWriteFailBoxOwner(nullptr);
    if (IsWindow(mainWindow)) DestroyWindow(mainWindow);
    ShowMessageBox = MessageBoxA;
  }
  static void OnWorker(const std::function<void()>& work) {
    std::thread worker(work);
    worker.join();
  }
  // Serves this thread's messages, as the program's loop does, until
  // count boxes were shown or limitMs passed.
  static void PumpUntilBoxes(size_t count, int limitMs = 5000) {
    for (int waited = 0; waited < limitMs && boxes.size() < count; waited += 10) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      CheckSynchronize();
    }
  }
  static std::string FileText(const std::string& path) {
    return "Cannot write " + path + ": " + SystemReasonText(ERROR_ACCESS_DENIED) +
           "  The changes of this session are not saved in it.";
  }
  static std::string LogText(const std::string& path) {
    return "Cannot write the log file " + path + ": " + SystemReasonText(ERROR_SHARING_VIOLATION) +
           "  Nothing is logged while it cannot be written.";
  }

  ScratchFolder folder{"write_fail_boxes"};
  HWND mainWindow = nullptr;
};

TEST_F(WriteFailBoxes, AWorkersFailuresAreToldByTheUserInterfaceThreadOwnedByTheMainWindow) {
  SetWriteFailBoxOwner(mainWindow);
  const std::string file = folder.File("WORKER.CFG"), log = folder.File("Worker.Log");
  OnWorker([&] {
    ReportUnwrittenFile(file.c_str(), ERROR_ACCESS_DENIED);
    ReportUnwritableLog(log.c_str(), ERROR_SHARING_VIOLATION);
  });
  EXPECT_TRUE(boxes.empty()) << "a box was shown on the worker";

  PumpUntilBoxes(2);
  ASSERT_EQ(2u, boxes.size());
  const std::string texts[] = {FileText(file), LogText(log)};
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(texts[i], boxes[i].text);
    EXPECT_EQ("WRITE FAIL", boxes[i].caption);
    EXPECT_EQ(GetCurrentThreadId(), boxes[i].thread);
    EXPECT_EQ(mainWindow, boxes[i].owner);
    EXPECT_TRUE(boxes[i].showing);
  }
  EXPECT_FALSE(WriteFailBoxShowing());
}

TEST_F(WriteFailBoxes, WithoutAMainWindowAWorkersFailureWaitsForTheUserInterfaceThreadsNextBox) {
  SetWriteFailBoxOwner(nullptr);
  const std::string early = folder.File("EARLY.CFG"), late = folder.File("LATE.CFG");
  OnWorker([&] {
    ReportUnwrittenFile(early.c_str(), ERROR_ACCESS_DENIED);
    TellPendingWriteFailures();  // not the user-interface thread: nothing
  });
  PumpUntilBoxes(1, 300);
  EXPECT_TRUE(boxes.empty());

  ReportUnwrittenFile(late.c_str(), ERROR_ACCESS_DENIED);
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(FileText(early), boxes[0].text);
  EXPECT_EQ(FileText(late), boxes[1].text);
  for (const Box& box : boxes) {
    EXPECT_EQ(GetCurrentThreadId(), box.thread);
    EXPECT_EQ(nullptr, box.owner);
  }
}

TEST_F(WriteFailBoxes, TheMainWindowGoingTellsWhatIsLeftWithoutOwner) {
  SetWriteFailBoxOwner(mainWindow);
  const std::string file = folder.File("LEFT.CFG");
  OnWorker([&] { ReportUnwrittenFile(file.c_str(), ERROR_ACCESS_DENIED); });
  EXPECT_TRUE(boxes.empty());

  SetWriteFailBoxOwner(nullptr);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(FileText(file), boxes[0].text);
  EXPECT_EQ(GetCurrentThreadId(), boxes[0].thread);
  EXPECT_EQ(nullptr, boxes[0].owner);
}

// A box given a destroyed owner would not show at all.
TEST_F(WriteFailBoxes, AMainWindowAlreadyDestroyedOwnsNoBox) {
  SetWriteFailBoxOwner(mainWindow);
  DestroyWindow(mainWindow);
  ReportUnwrittenFile(folder.File("GONE.CFG").c_str(), ERROR_ACCESS_DENIED);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(nullptr, boxes[0].owner);
}

}  // namespace

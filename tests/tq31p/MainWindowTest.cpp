// The main window in process: start-up with and without the card library,
// the caption, the card windows it opens and frees, the files it writes at
// the close, and the terminate handler from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "BitsyncLaMmiForm.h"
#include "CardLibraryPath.h"
#include "IniFiles.h"
#include "IrigReaderMmiForm.h"
#include "LogStart.h"
#include "LogTestSupport.h"
#include "ProcessEnd.h"
#include "ProgTq31Class.h"
#include "ProgramTestSupport.h"
#include "SingleInstance.h"
#include "Tq31AppMainForm.h"
#include "Tq31Globals.h"
#include "Tq31MmiForm.h"
#include "Tq31SetupMmiForm.h"

namespace {

// -1 means no end was requested; RecordEnd stores the exit code instead of ending the test
// process.
std::atomic<int> endedWith{-1};
void RecordEnd(UINT code) { endedWith = static_cast<int>(code); }

std::string BinFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\'));
}

class MainWindow : public ::testing::Test {
 protected:
  // Creates SYSTEM\ERLOGS because Log() reads the program's log from there. The marker folder is
  // pointed at a path that cannot exist and the WOW64 probe answers false; both originals are
  // saved for TearDown.
  void SetUp() override {
    SetCurrentDirectoryA(folder.Path().c_str());
    CreateDirectoryA(folder.File("SYSTEM").c_str(), nullptr);
    CreateDirectoryA(folder.File("SYSTEM\\ERLOGS").c_str(), nullptr);
    ShuttingDown = 0;
    endedWith = -1;
    EndProcessNow = RecordEnd;
    savedMarkers = MarkerFolder;
    savedProbe = Wow64Probe;
    MarkerFolder = "Z:\\no\\markers\\";
    Wow64Probe = [] { return false; };
  }
  // Closes and frees a started form first, so its shutdown writes happen before the fake end hook
  // and the globals are restored.
  void TearDown() override {
    if (form) {
      form->Close();
      delete form;
    }
    if (GlobalErrorLog) EndErrorLog(false);
    if (InstanceMutex) CloseHandle(InstanceMutex);
    InstanceMutex = nullptr;
    // Puts back real process termination for code outside this fixture.
    EndProcessNow = [](UINT code) { TerminateProcess(GetCurrentProcess(), code); };
    MarkerFolder = savedMarkers;
    Wow64Probe = savedProbe;
    SetEnvironmentVariableA("TQ31_FAKE_CARDS", nullptr);
    ShuttingDown = 0;
  }
  // cards: the stand-in library's card list, or null for no library.
  void Start(const char* cards) {
    if (cards) {
      ASSERT_TRUE(CopyFileA((BinFolder() + "\\FakeTq31Full.dll").c_str(), folder.File("TQ31DLL.dll").c_str(), FALSE));
      SetEnvironmentVariableA("TQ31_FAKE_CARDS", cards);
    }
    form = CreateForm<TTq31AppMainForm>().release();
    form->Show();
    ASSERT_TRUE(form->Ready());
  }
  // Each round waits up to 5 ms for input, then runs window messages and work queued for the main
  // thread. The default 10000 ms allows at most 2000 rounds.
  void Pump(const std::function<bool()>& done, int limitMs = 10000) {
    for (int waited = 0; waited < limitMs && !done(); waited += 5) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Application->ProcessMessages();
      CheckSynchronize();
    }
  }
  std::string Text(const std::string& file, const char* section, const char* key) {
    // Preset before the read, so a test can tell this text apart from an empty value read back.
    AnsiString value = "(missing)";
    ReadIniString(AnsiString(folder.File(file)), section, key, value);
    return value.str();
  }
  std::string Log() { return ReadWholeFile(folder.File("SYSTEM\\ERLOGS\\Tq31App.Log") ); }

  ScratchFolder folder{"main_window_test"};
  ProgramFakesScope fakes;
  TTq31AppMainForm* form = nullptr;
  const char* savedMarkers = nullptr;
  bool (*savedProbe)() = nullptr;
};

// Without the library: one fatal box, no card menu items, a caption with no file name and a card
// count of 0. Closing frees the log and the binding, writes an empty LastSetupFile, and logs both
// the load failure and PROGRAM END.
TEST_F(MainWindow, WithoutTheLibraryOneFatalBoxAndNoCards) {
  Start(nullptr);
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("FATAL ERROR", ProgramFakes::boxes[0].caption);
  for (TMenuItem* item : form->CardSetup) EXPECT_FALSE(item->Visible());
  EXPECT_EQ("Tq31App  Ver 1.00  ", form->Caption().str());
  EXPECT_EQ(0, CardBinding->CardCount());
  form->Close();
  EXPECT_EQ(nullptr, GlobalErrorLog);
  EXPECT_EQ(nullptr, CardBinding);
  EXPECT_EQ("", Text("TQ31CFG.CFG", "CommonArea", "LastSetupFile"));
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("TQ31 DLL FAILED TO LOAD"));
  EXPECT_NE(std::string::npos, log.find("PROGRAM END"));
}

// The card list "0" gives a two-card simulation, marked in the caption; only the first two card
// menu items show.
TEST_F(MainWindow, SimulationShowsTwoCardsAndSaysSo) {
  Start("0");
  EXPECT_TRUE(ProgramFakes::boxes.empty());
  EXPECT_EQ("Tq31App  Ver 1.00    SIMULATION", form->Caption().str());
  EXPECT_TRUE(form->CardSetup[0]->Visible());
  EXPECT_TRUE(form->CardSetup[1]->Visible());
  EXPECT_FALSE(form->CardSetup[2]->Visible());
  EXPECT_FALSE(form->CardSetup[3]->Visible());
}

TEST_F(MainWindow, CaptionShowsTheSetupFileAndTheEditedMark) {
  // After Save As to range2.tq31, the caption shows the name in capitals without its extension. A
  // panel edit adds a leading '*'. Save removes it and clears the card window's own mark.
  Start("2 11 11");
  ProgramFakes::dialogAnswers.push_back(folder.File("range2.tq31"));
  form->SaveAs1Click(nullptr);
  EXPECT_EQ("Tq31App  Ver 1.00  RANGE2", form->Caption().str());
  form->OpenCardWindow(0);
  ASSERT_NE(nullptr, CardWindows[0]);
  CardWindows[0]->PanelEdited();  // what a panel edit does
  EXPECT_EQ("*Tq31App  Ver 1.00  RANGE2", form->Caption().str());
  form->Save1Click(nullptr);
  EXPECT_EQ("Tq31App  Ver 1.00  RANGE2", form->Caption().str());
  EXPECT_FALSE(CardWindows[0]->EditedMark());
}

TEST_F(MainWindow, RememberedWindowsReopenAndClosedOnesAreFreed) {
  // The section CardNum_1 with "Card 2_" keys is read as window index 1: card names are one-based,
  // indexes zero-based.
  WriteWholeFile(folder.Path() + "Tq31Last.pos",
                 "[Card Position Area CardNum_1]\r\nCard 2_left=300\r\nCard 2_top=120\r\nCard 2_WasVisible=YES\r\n");
  Start("2 11 11");
  EXPECT_EQ(nullptr, CardWindows[0]);
  ASSERT_NE(nullptr, CardWindows[1]);
  EXPECT_TRUE(CardWindows[1]->Visible());
  EXPECT_EQ(300, CardWindows[1]->Left());

  form->CardSetupClick(0);
  ASSERT_NE(nullptr, CardWindows[0]);
  TTq31MmiForm* first = CardWindows[0];
  // A second click on an open card returns the window already open rather than a new one.
  form->CardSetupClick(0);  // open already: the same window
  EXPECT_EQ(first, CardWindows[0]);

  // Close only marks the window; the free waits for the next PollCardWindows.
  CardWindows[1]->Close();
  EXPECT_TRUE(CardWindows[1]->MarkedClosed());
  form->PollCardWindows();  // the next 0.1 s step frees it
  EXPECT_EQ(nullptr, CardWindows[1]);

  // Closing the form writes every card window's visibility and the card configuration, so both
  // files can be checked afterwards.
  form->Close();
  std::string places = ReadWholeFile(folder.Path() + "Tq31Last.pos");
  EXPECT_NE(std::string::npos, places.find("Card 1_WasVisible=YES"));
  EXPECT_NE(std::string::npos, places.find("Card 2_WasVisible=NO"));
  EXPECT_EQ("2000000", Text("TQ31CFG.CFG", "BITSYNC_1_1", "Bitrate"));
}

// Every page of an open card window shows the recalled set-up, which the
// card was sent; the "Not Loaded" of an edit made before goes with it.
TEST_F(MainWindow, RecallShowsTheRecalledSetUpOnEveryPageOfAnOpenCardWindow) {
  Start("2 11 11");
  form->OpenCardWindow(0);
  TTq31MmiForm* window = CardWindows[0];
  ASSERT_NE(nullptr, window);
  TIrigReaderMmiForm* irig = window->IrigPanel();
  TBitsyncLaMmiForm* analysis = window->LinkAnalysisPanel(0);
  TTq31SetupMMIForm* setup = window->SetupPanel(0);
  // These clicks first make IRIG A, Not Loaded and an enabled BERT show, so the recall has
  // something to undo.
  irig->LabelCode->Click();
  analysis->LabelBertMode->Click();
  ASSERT_EQ("IRIG A", irig->LabelCode->Caption().str());
  ASSERT_TRUE(irig->LabelNotLoaded->Visible());
  ASSERT_EQ("Enabled", analysis->LabelBertMode->Caption().str());

  const std::string recalled = folder.File("RANGE3.TQ31");
  // Covers only card 0's IRIG and channel 0's bit synchronizer. Expected texts: 3000000 shows
  // "3.0000 MBps", BitDm 1 with beta 70 shows "RRC   0.7", clock phase 2 shows "180 Deg".
  WriteWholeFile(recalled,
                 "[IRIG_0]\r\nSourceFormat=IRIG G\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\n"
                 "[BITSYNC_0_0]\r\nBitrate=3000000\r\nBitDm=1\r\nRrcFilterBeta=70\r\nBertEnable=NO\r\n"
                 "PcmOutClockPhase=2\r\n");
  ProgramFakes::dialogAnswers.push_back(recalled);
  form->Recall1Click(nullptr);
  EXPECT_EQ("Tq31App  Ver 1.00  RANGE3", form->Caption().str());
  EXPECT_EQ("TQ31 Card 1", window->Caption().str());
  EXPECT_EQ("IRIG G", irig->LabelCode->Caption().str());
  EXPECT_EQ("External", irig->LabelSource->Caption().str());
  EXPECT_EQ("Off", irig->LabelFlywheel->Caption().str());
  EXPECT_FALSE(irig->LabelNotLoaded->Visible());
  EXPECT_EQ("Disabled", analysis->LabelBertMode->Caption().str());
  EXPECT_FALSE(analysis->LabelBer->Visible());
  EXPECT_FALSE(analysis->LabelNotLoaded->Visible());
  EXPECT_EQ("3.0000 MBps", setup->LabelBitRate->Caption().str());
  EXPECT_EQ("RRC   0.7", setup->LabelDetMethod->Caption().str());
  EXPECT_EQ("180 Deg", setup->LabelClockPhase->Caption().str());
}

TEST_F(MainWindow, ASecondCopyIsRefused) {
  // Holds the program's instance mutex, so making the form meets a running copy. The form shows a
  // RUN FAIL box and ends with code 1 before any log starts. The form is deleted, never shown.
  HANDLE other = CreateMutexA(nullptr, FALSE, Tq31InstanceMutexName);
  TTq31AppMainForm* second = CreateForm<TTq31AppMainForm>().release();
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!", ProgramFakes::boxes[0].text);
  EXPECT_EQ("RUN FAIL", ProgramFakes::boxes[0].caption);
  EXPECT_EQ(1, endedWith.load());
  EXPECT_EQ(nullptr, GlobalErrorLog);  // no log was started
  delete second;
  CloseHandle(other);
}

// The handler runs on a worker thread while Pump keeps the window thread serving queued work. The
// end comes with code 3, after the log is closed, the binding freed and the configuration written.
TEST_F(MainWindow, TerminateHandlerOnAnotherThreadShutsDownOnTheWindowThread) {
  Start("0");
  std::thread failing([] { AbnormalTerminationHandler(); });
  Pump([] { return endedWith >= 0; });
  failing.join();
  EXPECT_EQ(3, endedWith.load());
  EXPECT_EQ(nullptr, GlobalErrorLog);
  EXPECT_EQ(nullptr, CardBinding);
  EXPECT_NE(std::string::npos, Log().find("Abnormal Program Termination"));
  EXPECT_EQ("2000000", Text("TQ31CFG.CFG", "BITSYNC_0_1", "Bitrate"));
}

TEST_F(MainWindow, ATickThatThrowsEndsTheProgramWithoutWaitingForItself) {
  Start("0");
  // A throwing tick takes the same path as the terminate handler, code 3, and still logs PROGRAM
  // END.
  form->TickObserver = [] { throw std::runtime_error("poll tick"); };
  Pump([] { return endedWith >= 0; });
  EXPECT_EQ(3, endedWith.load());
  EXPECT_EQ(nullptr, GlobalErrorLog);
  EXPECT_NE(std::string::npos, Log().find("Abnormal Program Termination"));
  EXPECT_NE(std::string::npos, Log().find("PROGRAM END"));
}

}  // namespace

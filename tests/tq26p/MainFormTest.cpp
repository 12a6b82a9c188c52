// The main window in process: start-up against a fake TQ27DLL.dll (or none),
// the card menu, the caption, Ctrl+Z in each state, the files written at
// shut-down, and the terminate handler run from another thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AbnormalTermination.h"
#include "BitsyncLaMmiForm.h"
#include "BitsyncMmiForm.h"
#include "CardLibraryPath.h"
#include "Classes.h"
#include "FakeTq27Dll.h"
#include "FileHelpers.h"
#include "IniFiles.h"
#include "IrigReaderMmiForm.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "ProcessEnd.h"
#include "Speaker.h"
#include "TempFolder.h"
#include "Tq26PGlobals.h"
#include "Tq27AppMainForm.h"
#include "Tq27MmiForm.h"
#include "progtq27unit.h"

namespace {

std::vector<std::string> g_boxes;
HWND g_boxOwner = nullptr;
int WINAPI RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
  g_boxes.push_back(std::string(caption) + ": " + text);
  g_boxOwner = owner;
  return IDOK;
}
int g_beeps = 0;
BOOL WINAPI CountBeep(DWORD, DWORD) {
  ++g_beeps;
  return TRUE;
}
bool NotWow64() { return false; }

// The process end as the terminate handler asks for it: the code, and
// whether the shut-down had finished by then. endsThread: the failing
// thread ends there, as it would with the process.
std::atomic<int> g_endCode{-1};
std::atomic<bool> g_shutDownDoneAtEnd{false};
bool g_endsThread = false;
void RecordEnd(UINT code) {
  g_shutDownDoneAtEnd = CardBinding == nullptr && GlobalErrorLog == nullptr;
  g_endCode = static_cast<int>(code);
  if (g_endsThread && GetCurrentThreadId() != MainThreadID) ExitThread(0);
}

// The file the open dialog answers with.
std::string g_chosenFile;
bool ChooseFile(bool, OPENFILENAMEA& request) {
  lstrcpynA(request.lpstrFile, g_chosenFile.c_str(), static_cast<int>(request.nMaxFile));
  return true;
}

std::string BinFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  return text.substr(0, text.find_last_of('\\'));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A start folder of its own (the program's current folder), optionally with
// the fake library as TQ27DLL.dll. The form is made without its create
// step: the single-instance check would end this process at a second form.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    g_beeps = 0;
    savedBox_ = ShowMessageBox;
    ShowMessageBox = RecordBox;
    savedBeep_ = BeepSink;
    BeepSink = CountBeep;
    savedWow64_ = Wow64Probe;
    Wow64Probe = NotWow64;
    savedDialog_ = RunFileDialog;
    RunFileDialog = ChooseFile;
    GetCurrentDirectoryA(MAX_PATH, savedFolder_);
    SetCurrentDirectoryA(folder_.Path().c_str());
    ShuttingDown = 0;
    Application->ExceptionBox = [](const AnsiString& text, const AnsiString& caption) {
      g_boxes.push_back("exception " + caption.str() + ": " + text.str());
    };
    g_endCode = -1;
    g_shutDownDoneAtEnd = false;
    g_endsThread = false;
    savedEnd_ = EndProcessNow;
    EndProcessNow = RecordEnd;
  }
  void TearDown() override {
    Application->ExceptionBox = nullptr;
    EndProcessNow = savedEnd_;
    std::set_terminate(nullptr);
    delete form_;
    form_ = nullptr;
    if (fake_) FreeLibrary(fake_);
    SetCurrentDirectoryA(savedFolder_);
    ShowMessageBox = savedBox_;
    BeepSink = savedBeep_;
    Wow64Probe = savedWow64_;
    RunFileDialog = savedDialog_;
    ExtendedBandwidthMarker = false;
    ShuttingDown = 0;
  }
  FakeTq27Config& InstallFake() {
    const std::string target = folder_.File("TQ27DLL.dll");
    EXPECT_TRUE(CopyFileA((BinFolder() + "\\FakeTq27Dll.dll").c_str(), target.c_str(), FALSE));
    fake_ = LoadLibraryA(target.c_str());
    auto state = reinterpret_cast<FakeTq27StateFunction>(
        reinterpret_cast<void*>(GetProcAddress(fake_, "FakeTq27State")));
    return *state();
  }
  void Start() {
    form_ = new TTq27AppMainForm();
    form_->Show();
  }
  void Tick() { form_->Timer5HzTimer(nullptr); }
  void PressCtrlZ() {
    SendMessageA(form_->Handle(), WM_CHAR, 26, 0);
    Tick();
  }
  std::vector<bool> VisibleCardItems() const {
    std::vector<bool> visible;
    for (TMenuItem* item : form_->CardSetup) visible.push_back(item->Visible());
    return visible;
  }
  std::string Log() const { return ReadAll(folder_.File("Tq26PApp.Log")); }
  void Close() {
    form_->Close();
    delete form_;
    form_ = nullptr;
  }
  // Serves the window's messages (and the terminate handler's sent one)
  // until done.
  void PumpUntil(const std::function<bool()>& done, int limitMs = 30000) {
    for (int waited = 0; waited < limitMs && !done(); waited += 5) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Application->ProcessMessages();
    }
  }

  TempFolder folder_;
  TTq27AppMainForm* form_ = nullptr;
  HMODULE fake_ = nullptr;

 private:
  MessageBoxFunction savedBox_;
  BeepFunction savedBeep_;
  bool (*savedWow64_)();
  FileDialogFunction savedDialog_;
  char savedFolder_[MAX_PATH] = {};
  void (*savedEnd_)(UINT) = nullptr;
};

TEST_F(MainFormTest, WithoutTheLibraryNoCardsAndCtrlZOnlySwitchesTheCaption) {
  Start();
  ASSERT_EQ(g_boxes.size(), 1u) << (g_boxes.empty() ? "" : g_boxes[0]);
  EXPECT_EQ(g_boxes[0].rfind("FATAL ERROR: TQ27 DLL FAILED TO LOAD The DLL ", 0), 0u) << g_boxes[0];
  EXPECT_EQ(VisibleCardItems(), std::vector<bool>({false, false, false, false}));
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  ");
  PressCtrlZ();
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11    SIMULATION");
  PressCtrlZ();
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  ");
  Close();
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Changed program to SIMULATE data"), 1);
  EXPECT_EQ(Count(log, "Changed program to LIVE data"), 1);
  EXPECT_GE(Count(log, "TQ27 DLL not loaded"), 1);
  EXPECT_EQ(Count(log, "------------------PROGRAM END--------------------"), 1);
}

TEST_F(MainFormTest, NoCardsSimulatesThreeAndCtrlZOnlyClicks) {
  InstallFake().cardCount = 0;
  Start();
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(VisibleCardItems(), std::vector<bool>({true, true, true, false}));
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11    SIMULATION");
  const int beeps = g_beeps;
  PressCtrlZ();
  EXPECT_GT(g_beeps, beeps);
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11    SIMULATION");
  Close();
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Cannot change from simulate mode because there are no TQ27 cards in the machine"), 1);
  EXPECT_EQ(Count(log, "Changed program to"), 0);
}

TEST_F(MainFormTest, CtrlZSwitchesLiveAndSimulatedData) {
  InstallFake().cardCount = 3;
  Start();
  EXPECT_EQ(VisibleCardItems(), std::vector<bool>({true, true, true, false}));
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  ");
  SendMessageA(form_->Handle(), WM_CHAR, 26, 0);
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  ");  // served by the next tick
  Tick();
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11    SIMULATION");
  EXPECT_EQ(Count(Log(), "Changed program to SIMULATE data"), 1);
  PressCtrlZ();
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  ");
  EXPECT_EQ(Count(Log(), "Changed program to LIVE data"), 1);
  EXPECT_EQ(CardBinding->CardCount(), 3);
  Close();
}

TEST_F(MainFormTest, OnlyFourOfFiveCardsAreServed) {
  InstallFake().cardCount = 5;
  Start();
  EXPECT_EQ(VisibleCardItems(), std::vector<bool>({true, true, true, true}));
  Close();
}

TEST_F(MainFormTest, SaveWritesTheSetupFileAndNamesItInTheCaption) {
  InstallFake().cardCount = 1;
  Start();
  const std::string path = folder_.File("RANGE2.TQ26P");
  form_->SetCurrentSetupFile(path.c_str());
  CardBinding->Slot(0).Setup.BitRate = 4096000;
  for (int save = 0; save < 2; ++save) {  // the second save writes over the first
    form_->Save1Click(nullptr);
    EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  RANGE2");
  }
  AnsiString value;
  EXPECT_TRUE(ReadIniString(path, "BITSYNC_0", "BitRate", value));
  EXPECT_EQ(value.str(), "4096000");
  EXPECT_TRUE(ReadIniString(folder_.File("TQ26PCFG.CFG"), "CommonArea", "LastSetupFile", value));
  EXPECT_EQ(value.str(), path);
  Close();
}

TEST_F(MainFormTest, TheHiddenMarkerIsReadAtStartUp) {
  InstallFake();
  std::ofstream(folder_.File("kembravo.atf")) << "";
  Start();
  EXPECT_TRUE(ExtendedBandwidthMarker);
  Close();
  DeleteFileA(folder_.File("kembravo.atf").c_str());
  Start();
  EXPECT_FALSE(ExtendedBandwidthMarker);
  Close();
}

TEST_F(MainFormTest, CardWindowsOfTheLastExitOpenAgainAndTheFilesAreWrittenAtExit) {
  InstallFake().cardCount = 2;
  const std::string positions = folder_.Path() + "Tq27Last.pos";
  WritePrivateProfileStringA("Card Position Area CardNum_1", "Card 2_WasVisible", "YES", positions.c_str());
  WritePrivateProfileStringA("Card Position Area CardNum_1", "Card 2_left", "333", positions.c_str());
  // A set-up of a card this PC does not have stays in the file.
  const std::string config = folder_.File("TQ26PCFG.CFG");
  WritePrivateProfileStringA("BITSYNC_3", "BitRate", "777000", config.c_str());
  WritePrivateProfileStringA("BITSYNC_0", "BitRate", "2000000", config.c_str());
  Start();
  EXPECT_EQ(CardWindows[0], nullptr);
  ASSERT_NE(CardWindows[1], nullptr);
  EXPECT_TRUE(CardWindows[1]->Visible());
  EXPECT_EQ(CardWindows[1]->Left(), 333);
  EXPECT_EQ(CardBinding->Slot(0).Setup.BitRate, 2000000);

  // A window the operator closed is freed on the next tick.
  form_->ShowCardWindow(0);
  ASSERT_NE(CardWindows[0], nullptr);
  CardWindows[0]->Close();
  EXPECT_TRUE(CardWindows[0]->Closed());
  Tick();
  EXPECT_EQ(CardWindows[0], nullptr);

  CardBinding->Slot(1).Setup.BitRate = 3000000;
  Close();
  EXPECT_EQ(CardBinding, nullptr);
  AnsiString value;
  EXPECT_TRUE(ReadIniString(config, "BITSYNC_3", "BitRate", value));
  EXPECT_EQ(value.str(), "777000");
  EXPECT_TRUE(ReadIniString(config, "BITSYNC_1", "BitRate", value));
  EXPECT_EQ(value.str(), "3000000");
  EXPECT_TRUE(ReadIniString(positions, "Card Position Area CardNum_1", "Card 2_WasVisible", value));
  EXPECT_EQ(value.str(), "YES");
  EXPECT_TRUE(ReadIniString(positions, "Card Position Area CardNum_0", "Card 1_WasVisible", value));
  EXPECT_EQ(value.str(), "NO");
  EXPECT_EQ(Count(Log(), "------------------PROGRAM END--------------------"), 1);
  DeleteFileA(positions.c_str());
}

// The shut-down belongs to the user-interface thread: run from the failing
// thread it could not destroy the card windows (they are that thread's).
TEST_F(MainFormTest, TerminateHandlerOnAnotherThreadShutsDownOnTheWindowThread) {
  InstallFake().cardCount = 1;
  Start();
  form_->ShowCardWindow(0);
  ASSERT_NE(CardWindows[0], nullptr);
  HWND cardWindow = CardWindows[0]->Handle();
  std::thread failing([] { std::get_terminate()(); });  // what an unhandled exception runs
  PumpUntil([] { return g_endCode >= 0; });
  failing.join();
  EXPECT_EQ(g_endCode.load(), 3);
  EXPECT_TRUE(g_shutDownDoneAtEnd.load());
  EXPECT_FALSE(IsWindow(cardWindow));
  EXPECT_EQ(CardWindows[0], nullptr);
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Abnormal Program Termination"), 1);
  EXPECT_EQ(Count(log, "------------------PROGRAM END--------------------"), 1);
  AnsiString value;
  EXPECT_TRUE(ReadIniString(folder_.File("TQ26PCFG.CFG"), "BITSYNC_0", "BitRate", value));
  EXPECT_TRUE(ReadIniString(folder_.Path() + "Tq27Last.pos", "Card Position Area CardNum_0", "Card 1_WasVisible",
                            value));
  EXPECT_EQ(value.str(), "YES");
  DeleteFileA((folder_.Path() + "Tq27Last.pos").c_str());
}

// A card window's worker that fails waits in the handler for the shut-down:
// the shut-down must not wait for that worker in turn.
TEST_F(MainFormTest, AFailingWorkerIsNotWaitedFor) {
  FakeTq27Config& fake = InstallFake();
  fake.cardCount = 1;
  fake.maxInputSource[0] = 4;  // extended inputs: the worker reads the card
  Start();
  form_->ShowCardWindow(0);
  TTq27MmiForm* window = CardWindows[0];
  ASSERT_NE(window, nullptr);
  CardBinding->Slot(0).LinkAnalysis.OptionBert = 1;
  window->PageControl1->SetActivePage(window->TabSheetAnalysis);
  window->PageControl1Change(window->PageControl1);
  g_endsThread = true;
  static std::atomic<bool> fired;
  fired = false;
  fake.onCall = [] {
    if (GetCurrentThreadId() != MainThreadID && !fired.exchange(true)) std::get_terminate()();
  };
  // Every fifth tick wakes the worker for a link-analysis pass.
  for (int tick = 0; tick < 50 && g_endCode < 0; ++tick) {
    Tick();
    PumpUntil([] { return g_endCode >= 0; }, 50);
  }
  PumpUntil([] { return g_endCode >= 0; });
  fake.onCall = nullptr;
  ASSERT_EQ(g_endCode.load(), 3);
  EXPECT_TRUE(g_shutDownDoneAtEnd.load());
  EXPECT_EQ(CardWindows[0], nullptr);
  EXPECT_EQ(Count(Log(), "------------------PROGRAM END--------------------"), 1);
  delete window;  // left to the process end; its worker has ended by now
  DeleteFileA((folder_.Path() + "Tq27Last.pos").c_str());
}

// The operator sees every page of an open card window take the recalled
// set-up, as the card does; nothing of the set-up shown before stays.
TEST_F(MainFormTest, RecallShowsTheRecalledSetUpOnEveryPageOfAnOpenCardWindow) {
  FakeTq27Config& fake = InstallFake();
  fake.cardCount = 1;
  const std::string recalled = folder_.File("RANGE3.TQ26P");
  std::ofstream(recalled) << "[BITSYNC_0]\r\nModel=TQ26_20\r\nInputCode=BIOL\r\nOutputCode=NRZM\r\n"
                             "LoopBandwidth=0.1\r\nBitRate=2500000\r\nBitDecisionDetector=YES\r\n"
                             "NrzlDcOutputDisabledAtSymbolUnlock=YES\r\nBerTestingEnabled=YES\r\n"
                             "QuickReactMode=YES\r\nDo90DegClkOut=YES\r\n"
                             "[IRIG_0]\r\nSourceFormat=IRIG B\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\n";
  Start();
  form_->ShowCardWindow(0);
  TTq27MmiForm* window = CardWindows[0];
  ASSERT_NE(window, nullptr);
  TBitsyncMmiForm* bitsync = window->BitsyncPanel();
  TIrigReaderMmiForm* irig = window->IrigPanel();
  TBitsyncLaMmiForm* analysis = window->LinkAnalysisPanel();
  // The set-up shown before: the RRC filter, IRIG A, and the bit error rate
  // test on with its rows on the Link Analysis page.
  bitsync->LabelFilterMethod->Click();
  irig->LabelCode->Click();
  window->PageControl1->SetActivePage(window->TabSheetAnalysis);
  window->PageControl1Change(window->PageControl1);
  analysis->LabelBertMode->Click();
  ASSERT_EQ(bitsync->LabelFilterMethod->Caption().str(), "USE RRC FILTER");
  ASSERT_EQ(irig->LabelCode->Caption().str(), "IRIG A");
  ASSERT_EQ(analysis->LabelBertMode->Caption().str(), "Enabled");
  ASSERT_TRUE(analysis->LabelBer->Visible());

  g_chosenFile = recalled;
  form_->Recall1Click(nullptr);
  EXPECT_EQ(form_->Caption().str(), "Tq26P  Ver 4.11  RANGE3");
  EXPECT_EQ(window->Caption().str(), "TQ26P Card 1");
  EXPECT_EQ(fake.loopBandwidth, 4);  // the recalled set-up reached the card
  EXPECT_EQ(bitsync->LabelBitrate->Caption().str(), "2.5 Mbps");
  EXPECT_EQ(bitsync->LabelInputCode->Caption().str(), "BIOL");
  EXPECT_EQ(bitsync->LabelOutputCode->Caption().str(), "NRZM");
  EXPECT_EQ(bitsync->LabelBw->Caption().str(), "0.1");
  EXPECT_EQ(bitsync->LabelFilterMethod->Caption().str(), "NONE");
  EXPECT_EQ(bitsync->LabelQuickReact->Caption().str(), "ON");
  EXPECT_TRUE(bitsync->CheckBox90DegClkOut->Checked());
  EXPECT_EQ(irig->LabelCode->Caption().str(), "IRIG B");
  EXPECT_EQ(irig->LabelSource->Caption().str(), "External");
  EXPECT_EQ(irig->LabelFlywheel->Caption().str(), "Off");
  // A recalled set-up has the test off: its rows and their values go.
  EXPECT_EQ(analysis->LabelBertMode->Caption().str(), "Disabled");
  EXPECT_FALSE(analysis->LabelBer->Visible());
  EXPECT_FALSE(analysis->LabelErrorCount->Visible());
  EXPECT_TRUE(analysis->CheckBoxNrzlDisableUnlock->Checked());
  EXPECT_FALSE(window->Changed());
  Close();
  DeleteFileA((folder_.Path() + "Tq27Last.pos").c_str());
}

// A loop bandwidth stored for the other encoding ("8" is the extended list's
// "0.01") is shown and sent as the nearest entry of the encoding in use.
TEST_F(MainFormTest, AStoredLoopBandwidthOutsideTheListIsLimitedWhenRead) {
  struct Case {
    bool extended;
    const char* stored;
    int kept;
    const char* shown;
    int sent;
  } cases[] = {
      {false, "8", 7, "0.01", 7},
      {false, "-1", 0, "2.0", 0},
      {true, "2.0", 1, "2.0", 0},  // the normal list's "2.0" read with the marker
      {true, "8", 8, "0.01", 7},
  };
  for (const Case& c : cases) {
    FakeTq27Config& fake = InstallFake();
    fake.cardCount = 1;
    const std::string config = folder_.File("TQ26PCFG.CFG");
    WritePrivateProfileStringA("BITSYNC_0", "Model", "TQ26_20", config.c_str());
    WritePrivateProfileStringA("BITSYNC_0", "BitRate", "100000", config.c_str());
    WritePrivateProfileStringA("BITSYNC_0", "LoopBandwidth", c.stored, config.c_str());
    if (c.extended) std::ofstream(folder_.File("kembravo.atf")) << "";
    Start();
    EXPECT_EQ(CardBinding->Slot(0).Setup.LoopBandwidth, c.kept) << c.stored << " extended " << c.extended;
    form_->ShowCardWindow(0);
    ASSERT_NE(CardWindows[0], nullptr);
    EXPECT_EQ(CardWindows[0]->BitsyncPanel()->LabelBw->Caption().str(), c.shown) << c.stored;
    EXPECT_EQ(fake.loopBandwidth, c.sent) << c.stored;
    Close();
    DeleteFileA(folder_.File("kembravo.atf").c_str());
    DeleteFileA(config.c_str());
    FreeLibrary(fake_);
    fake_ = nullptr;
  }
  DeleteFileA((folder_.Path() + "Tq27Last.pos").c_str());
}

// The window of a card whose bit synchronizer does not answer opens, and
// the operator is told once in a box naming the card, after start-up, from
// the message loop; every failed set-up action of the operator tells again,
// a return to the Setup page does not. A card lock that another program
// holds is no such fault.
TEST_F(MainFormTest, ACardThatDoesNotTakeItsSetupIsNamedInABoxOncePerSetupAction) {
  const std::string told =
      "BITSYNC FAIL: No communication with the bitsync of TQ27 Card 2.  Its setup is NOT loaded.  "
      "Check the card, then restart the program.";
  const std::string logLine = told.substr(std::strlen("BITSYNC FAIL: "));
  struct Case {
    int32_t setupResult;
    bool told;
  } cases[] = {{TQ27ER_BITSYNCSETUP, true}, {TQ27ER_CARDLOCKED, false}, {TQ27ER_NONE, false}};
  FakeTq27Config& fake = InstallFake();
  fake.cardCount = 2;
  const std::string positions = folder_.Path() + "Tq27Last.pos";
  for (const Case& c : cases) {
    WritePrivateProfileStringA("Card Position Area CardNum_1", "Card 2_WasVisible", "YES", positions.c_str());
    fake.setupResult = c.setupResult;
    g_boxes.clear();
    g_boxOwner = nullptr;
    ShuttingDown = 0;  // the last case's close set it
    Start();
    ASSERT_NE(CardWindows[1], nullptr) << c.setupResult;
    EXPECT_TRUE(g_boxes.empty()) << "no box inside the start-up";
    PumpUntil([] { return false; }, 200);  // what the form posted to itself
    EXPECT_TRUE(CardWindows[1]->Visible());
    if (c.told) {
      ASSERT_EQ(g_boxes.size(), 1u) << "two sends at the window's opening, one box";
      EXPECT_EQ(g_boxes[0], told);
      EXPECT_EQ(g_boxOwner, form_->Handle()) << "the main window waits for the answer";
      EXPECT_EQ(Count(Log(), logLine), 1);
      // Each step after the last, and whether it tells.
      const std::string recalled = folder_.File("SAME.TQ26P");
      std::ofstream(recalled) << "[BITSYNC_1]\r\nModel=TQ26_20\r\n";
      auto returnToSetup = [] {
        TTq27MmiForm* window = CardWindows[1];
        for (TTabSheet* page : {window->TabSheetAnalysis, window->TabSheetSetup}) {
          window->PageControl1->SetActivePage(page);
          window->PageControl1Change(window->PageControl1);
        }
      };
      const struct Step {
        const char* what;
        std::function<void()> act;
        bool tells;
      } steps[] = {
          {"Re Load", [] { CardWindows[1]->PanelBitsyncReloadClick(nullptr); }, true},
          {"first return to Setup", returnToSetup, false},
          {"second return to Setup", returnToSetup, false},
          {"Recall",
           [&] {
             g_chosenFile = recalled;
             form_->Recall1Click(nullptr);
           },
           true},
          {"Setup > Card 2 after a close",
           [this] {
             CardWindows[1]->Close();
             Tick();
             form_->ShowCardWindow(1);
           },
           true},
          {"a set-up the card takes",
           [&] {
             fake.setupResult = TQ27ER_NONE;
             returnToSetup();
           },
           false},
          {"return to Setup once it no longer takes them",
           [&] {
             fake.setupResult = TQ27ER_BITSYNCSETUP;
             returnToSetup();
           },
           true},
          {"and the return after that", returnToSetup, false},
      };
      size_t boxes = g_boxes.size();
      for (const Step& step : steps) {
        step.act();
        PumpUntil([] { return false; }, 200);  // what the form posted to itself
        if (step.tells) ++boxes;
        EXPECT_EQ(g_boxes.size(), boxes) << step.what;
        EXPECT_EQ(Count(Log(), logLine), static_cast<int>(boxes)) << step.what;
      }
      DeleteFileA(recalled.c_str());
    } else {
      EXPECT_TRUE(g_boxes.empty()) << c.setupResult << ": " << (g_boxes.empty() ? "" : g_boxes[0]);
      EXPECT_EQ(Count(Log(), "No communication with the bitsync"), 0) << c.setupResult;
    }
    Close();
    DeleteFileA(folder_.File("Tq26PApp.Log").c_str());
  }
  DeleteFileA(positions.c_str());
}

}  // namespace

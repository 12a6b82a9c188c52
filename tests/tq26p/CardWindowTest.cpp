// The card window on a real display with the binding in simulation (the
// built TQ27DLL.dll finds no card): the changed mark from each panel, Re
// Load, the page rules, the polls and the worker's passes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "BitsyncLaMmiForm.h"
#include "BitsyncMmiForm.h"
#include "Dialogs.h"
#include "IrigReaderMmiForm.h"
#include "LogStart.h"
#include "Tq26PGlobals.h"
#include "Tq26PTestSupport.h"
#include "Tq27MmiForm.h"
#include "Tq27SetupTables.h"
#include "progtq27unit.h"

namespace {
// Each turn checks done(), waits up to 5 ms for any queued input or message, then dispatches
// everything with Application->ProcessMessages, so work posted to the user-interface thread is
// taken while the test waits. It returns false once more than limitMs have passed since the first
// GetTickCount; the unsigned subtraction stays right even if the tick count wraps.
template <class Done>
bool PumpUntil(Done done, DWORD limitMs = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  return true;
}

// The simulation's random source returns a constant, so each run reads the same simulated values;
// the EsNo of 1 and the "1.0" expected in the worker test come from it.
int FixedRandom() { return 3; }

// Each test gets a new binding in simulation and one shown card window for card 0, and both are
// freed again in TearDown.
class CardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null value removes the variable from the process environment, so no test sees it whatever
    // ran before.
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
    SaveStartDirectory();  // the binding loads TQ27DLL.dll from here
    ResetTq26PGlobals();
    SimulationRandom = FixedRandom;
    // The capture exists before the binding is built and is cleared once the load checks pass, so
    // each test starts counting from zero.
    output_ = new CapturedOutput();
    CardBinding = new progtq27class();
    // Both checks are fatal: without the loaded library in simulation every later step of the test
    // would read a missing card.
    ASSERT_TRUE(CardBinding->Loaded());
    ASSERT_TRUE(CardBinding->Simulate());
    output_->Clear();
    // The fixture takes ownership from the unique_ptr; the same pointer is registered in
    // CardWindows[0], and TearDown both deletes it and clears that slot.
    window = CreateForm<TTq27MmiForm>(0).release();
    CardWindows[0] = window;
    // The panels built here are the ones the tests reach through IrigPanel, LinkAnalysisPanel and
    // BitsyncPanel.
    window->BuildPanels();

    window->Show();
  }
  // The window is deleted while CardBinding still exists; the two globals a test may set are then
  // put back to their defaults for the next test.
  void TearDown() override {
    delete window;
    CardWindows[0] = nullptr;
    delete CardBinding;
    CardBinding = nullptr;
    delete output_;
    ShuttingDown = 0;
    ExtendedBandwidthMarker = false;
  }
  // The record the window's panels edit; tests read and change it directly to check or prepare
  // what the panels show.
  Tq27CardSlot& Slot() { return CardBinding->Slot(0); }
  std::string Caption() { return window->Caption().str(); }
  // The change handler is called directly after the page is set, so the page rules run as they
  // would on a user's switch.
  void ShowPage(TTabSheet* page) {
    window->PageControl1->SetActivePage(page);
    window->PageControl1Change(window->PageControl1);
  }

  TTq27MmiForm* window = nullptr;
  CapturedOutput* output_ = nullptr;
};
}  // namespace

TEST_F(CardWindowTest, OpensUnchangedOnTheSetupPage) {
  EXPECT_EQ(Caption(), "TQ26P Card 1 SIMULATED");
  EXPECT_FALSE(window->LabelNotLoaded->Visible());
  EXPECT_EQ(window->PageControl1->ActivePage(), window->TabSheetSetup);
  EXPECT_FALSE(window->PanelAnalysis->Visible());
  ASSERT_NE(window->IrigPanel(), nullptr);
  ASSERT_NE(window->LinkAnalysisPanel(), nullptr);
  ASSERT_NE(window->BitsyncPanel(), nullptr);
  EXPECT_EQ(window->BitsyncPanel()->LabelBitrate->Caption(), "1.024 Mbps");
  EXPECT_EQ(window->IrigPanel()->LabelCode->Caption(), "IRIG B");
}

TEST_F(CardWindowTest, EveryPanelEditMarksTheWindowAndReLoadClearsIt) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<bool()> edited;
  } cases[] = {
      {"IRIG code", [this] { window->IrigPanel()->LabelCode->Click(); },
       [this] { return Slot().IrigSetup.SourceFormat == 1; }},
      {"IRIG track", [this] { window->IrigPanel()->LabelTrack->Click(); },
       [this] { return Slot().IrigTrack == 1; }},
      {"BERT mode", [this] { window->LinkAnalysisPanel()->LabelBertMode->Click(); },
       [this] { return Slot().Setup.BerTestingEnabled == 1; }},
      {"output disable box",
       [this] { SendMessageA(window->LinkAnalysisPanel()->CheckBoxPcmDisableEsno->Handle(), BM_CLICK, 0, 0); },
       [this] { return Slot().Setup.PcmEncoderOutputDisabledAtEsNo5Db == 1; }},
      {"filter method", [this] { window->BitsyncPanel()->LabelFilterMethod->Click(); },
       [this] { return Slot().Setup.BitDecisionDetector == 0; }},
      {"quick react", [this] { window->BitsyncPanel()->LabelQuickReact->Click(); },
       [this] { return Slot().QuickReactMode == 1; }},
      {"90 degree clock box",
       [this] { SendMessageA(window->BitsyncPanel()->CheckBox90DegClkOut->Handle(), BM_CLICK, 0, 0); },
       [this] { return Slot().Setup.Do90DegClkOut == 1; }},
  };
  // Each case edits through the window's own panel, then Re Load must remove both the star and the
  // not-loaded label; the same window is reused, so each case starts from the state the previous
  // Re Load left.
  for (const Case& c : cases) {
    output_->Clear();
    c.edit();
    EXPECT_TRUE(c.edited()) << c.what;
    EXPECT_EQ(Caption(), "*TQ26P Card 1 SIMULATED") << c.what;
    EXPECT_TRUE(window->LabelNotLoaded->Visible()) << c.what;
    EXPECT_GE(output_->Clicks(), 1) << c.what;

    output_->Clear();
    window->PanelBitsyncReload->Click();
    EXPECT_EQ(Caption(), "TQ26P Card 1 SIMULATED") << c.what;
    EXPECT_FALSE(window->LabelNotLoaded->Visible()) << c.what;
    EXPECT_EQ(output_->Clicks(), 4) << c.what << ": two sends, two clicks each";
  }
}

// The cases share one slot and run in order: "abc" does not convert, so it keeps the 25 Mbps that
// the 30000000 case set, and its bandwidth 6 too.
TEST_F(CardWindowTest, BitRatePromptLimitsChecksAndMarks) {
  struct Case {
    const char* typed;
    int rate, loopBandwidth;
    const char* shown;
  } cases[] = {
      {"2000000", 2000000, 3, "2.0 Mbps"},       // range 3: "0.5" (2) is too wide
      {"30000000", 25000000, 6, "25.0 Mbps"},    // above model 0's maximum
      {"abc", 25000000, 6, "25.0 Mbps"},         // does not convert: kept
  };
  std::string prompt;
  for (const Case& c : cases) {
    AnsiString typed = c.typed;
    // The typed text is captured by value and the prompt by reference, so the handler reports the
    // prompt text and answers with this case's input.
    InputQueryHandler = [&prompt, typed](const AnsiString&, const AnsiString& text, AnsiString& value) {
      prompt = text.str();
      value = typed;
      return true;
    };
    // The changed mark is cleared before each click, so the Changed check covers this case alone,
    // including the input that does not convert.
    window->ClearChanged();
    window->UpdateCaption();
    window->BitsyncPanel()->LabelBitrate->Click();
    EXPECT_EQ(prompt, "Enter the Bit Rate");
    EXPECT_EQ(Slot().Setup.BitRate, c.rate) << c.typed;
    EXPECT_EQ(Slot().Setup.LoopBandwidth, c.loopBandwidth) << c.typed;
    EXPECT_EQ(window->BitsyncPanel()->LabelBitrate->Caption(), c.shown) << c.typed;
    EXPECT_TRUE(window->Changed()) << c.typed;
  }
  // The handler holds a reference to the local prompt, so it is removed before prompt goes out of
  // scope.
  InputQueryHandler = nullptr;
}

// Writing the check boxes from the record must not count as an edit nor write back into the
// record.
TEST_F(CardWindowTest, ShowingTheSetupIsNoEdit) {
  Slot().Setup.NrzlDcOutputDisabledAtSymbolUnlock = 1;
  Slot().Setup.Do90DegClkOut = 1;
  window->LinkAnalysisPanel()->ShowSetup();
  window->BitsyncPanel()->ShowSetup();
  EXPECT_TRUE(window->LinkAnalysisPanel()->CheckBoxNrzlDisableUnlock->Checked());
  EXPECT_TRUE(window->BitsyncPanel()->CheckBox90DegClkOut->Checked());
  EXPECT_FALSE(window->Changed());
  EXPECT_EQ(Slot().Setup.NrzlDcOutputDisabledAtSymbolUnlock, 1);
}

// Turning BERT mode and forced errors on marks the window; the switch back to Setup turns both off
// again and leaves the window unmarked.
TEST_F(CardWindowTest, BackToSetupSwitchesTheBitErrorRateTestOff) {
  ShowPage(window->TabSheetAnalysis);
  EXPECT_TRUE(window->PanelAnalysis->Visible());
  window->LinkAnalysisPanel()->LabelBertMode->Click();
  window->LinkAnalysisPanel()->LabelForcedError->Click();
  ASSERT_EQ(Slot().Setup.BerTestingEnabled, 1);
  ASSERT_EQ(Slot().Setup.KnownErrorMode, 1);
  EXPECT_TRUE(window->LinkAnalysisPanel()->LabelErrorCount->Visible());
  ASSERT_TRUE(window->Changed());
  ShowPage(window->TabSheetSetup);
  EXPECT_EQ(Slot().Setup.BerTestingEnabled, 0);
  EXPECT_EQ(Slot().Setup.KnownErrorMode, 0);
  EXPECT_FALSE(window->Changed());
  EXPECT_FALSE(window->PanelAnalysis->Visible());
}

// With the marker set, a stored 0 is sent and then kept as 1, while the -1 for "5.0" is kept as it
// was.
TEST_F(CardWindowTest, ExtendedBandwidthSendStoresAZeroAsOne) {
  ExtendedBandwidthMarker = true;
  Slot().Setup.LoopBandwidth = 0;
  window->SendBitsyncSetup();
  EXPECT_EQ(Slot().Setup.LoopBandwidth, 1);
  Slot().Setup.LoopBandwidth = -1;
  window->SendBitsyncSetup();
  EXPECT_EQ(Slot().Setup.LoopBandwidth, -1);
}

// The fake random source alone does not fix the status here, so either SEARCH with red or LOCK
// with lime is accepted, as long as label and shape match it.
TEST_F(CardWindowTest, StatusAndIrigPolls) {
  window->PollBitsyncStatus();
  int status = window->BitsyncStatus();
  ASSERT_TRUE(status == 1 || status == 2);
  EXPECT_EQ(window->LabelBitsyncStatus->Caption(), status == 2 ? "LOCK" : "SEARCH");
  EXPECT_EQ(window->ShapeBitsyncStatus->BrushColor(), status == 2 ? clLime : clRed);

  window->PollIrig();
  AnsiString time = window->LabelIrig->Caption();
  EXPECT_EQ(time.Length(), 16);
  EXPECT_EQ(time[4], ':');
  EXPECT_EQ(window->IrigPanel()->LabelStatus->Caption(), "INTERNAL RTC");
  Slot().IrigSetup.SourceExternal = 1;
  Slot().IrigSetup.FlywheelEnabled = 1;
  window->PollIrig();
  EXPECT_EQ(window->IrigPanel()->LabelStatus->Caption(), "FLYWHEEL");

  // Live without a card every read fails: the display keeps what it showed.
  double shownTime = window->IrigPanel()->LastTime();
  AnsiString shownText = window->LabelIrig->Caption();
  // Leaving simulation makes every read fail on this machine, which has no card.
  CardBinding->SetSimulate(false);
  Sleep(20);
  window->PollIrig();
  window->PollBitsyncStatus();
  EXPECT_EQ(window->IrigPanel()->LabelStatus->Caption(), "FLYWHEEL");
  EXPECT_EQ(window->IrigPanel()->LastStatus(), 3);
  EXPECT_EQ(window->IrigPanel()->LastTime(), shownTime);
  EXPECT_EQ(window->LabelIrig->Caption(), shownText);
  EXPECT_EQ(window->BitsyncStatus(), status);
  EXPECT_EQ(window->LabelBitsyncStatus->Caption(), status == 2 ? "LOCK" : "SEARCH");
}

// Before each tick the worker must be idle; five ticks are expected to raise BitsyncPollCounter[0]
// to 1 and start one pass, and passes alternate the counter between 0 and 1.
TEST_F(CardWindowTest, TicksWakeTheWorkerForAlternatingPasses) {
  ShowPage(window->TabSheetAnalysis);
  window->LinkAnalysisPanel()->LabelBertMode->Click();
  ASSERT_EQ(LinkAnalysisAlternationCounter[0], 0);
  auto fiveTicks = [this] {
    for (int tick = 0; tick < 5; ++tick) {
      // An ASSERT inside the lambda returns from the lambda only, so a timeout ends the ticks but
      // the test goes on to its later checks.
      ASSERT_TRUE(PumpUntil([this] { return !window->PollThreadBusy(); }));
      window->PollBitsync();
    }
  };
  ASSERT_TRUE(window->Visible());
  fiveTicks();
  EXPECT_EQ(BitsyncPollCounter[0], 1);
  // The first pass reads the built-in test bytes (simulated with the BERT on).
  ASSERT_TRUE(PumpUntil([] { return LinkAnalysisAlternationCounter[0] == 1; }));
  // The bytes only reach the slot once the pumped messages hand the worker's copy to the
  // user-interface thread.
  ASSERT_TRUE(PumpUntil([this] { return Slot().LinkAnalysis.BitBytes[2] == 0xFF; }));
  EXPECT_EQ(Slot().LinkAnalysis.EsNo, 0);
  fiveTicks();
  ASSERT_TRUE(PumpUntil([] { return LinkAnalysisAlternationCounter[0] == 0; }));
  // The second reads the analogue values; they and the refresh reach the
  // card's record and the panel through the user-interface thread.
  EXPECT_TRUE(PumpUntil([this] { return Slot().LinkAnalysis.EsNo == 1; }));  // MaskedRandom(25) of 3
  EXPECT_TRUE(PumpUntil([this] { return window->LinkAnalysisPanel()->LabelEsNo->Caption() == "1.0"; }));
  EXPECT_EQ(window->LinkAnalysisPanel()->LabelSwVersionStatus->Caption(), "00FF");
}

// The worker reads into a record of its own; the card's record, which the
// panel shows, is written on the user-interface thread when it takes the
// handed-over copy.
TEST_F(CardWindowTest, OnlyTheUserInterfaceThreadWritesTheShownValues) {
  ShowPage(window->TabSheetAnalysis);
  window->LinkAnalysisPanel()->LabelBertMode->Click();
  // The wait uses Sleep, not message pumping, so the worker's pass finishes but its handed-over
  // copy is not yet taken.
  auto passWithoutMessages = [this](int alternationAfter) {
    BitsyncPollCounter[0] = 0;  // this tick wakes the worker
    window->PollBitsync();
    DWORD start = GetTickCount();
    while ((LinkAnalysisAlternationCounter[0] != alternationAfter || window->PollThreadBusy()) &&
           GetTickCount() - start < 5000)
      Sleep(2);
    ASSERT_EQ(LinkAnalysisAlternationCounter[0], alternationAfter);
    ASSERT_FALSE(window->PollThreadBusy());
  };
  passWithoutMessages(1);  // the built-in test bytes (simulated with the BERT on)
  // After the pass, the slot still holds 0 until a message is pumped; PumpUntil then lets the copy
  // arrive.
  EXPECT_EQ(Slot().LinkAnalysis.BitBytes[2], 0) << "written by the worker";
  EXPECT_TRUE(PumpUntil([this] { return Slot().LinkAnalysis.BitBytes[2] == 0xFF; }));
  EXPECT_EQ(window->LinkAnalysisPanel()->LabelSwVersionStatus->Caption(), "00FF");

  // A copy not yet taken when the window closes is freed with it; its
  // message finds no window.
  passWithoutMessages(0);
  EXPECT_EQ(Slot().LinkAnalysis.EsNo, 0);
  // The window is closed and deleted before any message is pumped; the ten ProcessMessages calls
  // then deliver the pending one, and EsNo staying 0 shows it wrote nothing.
  window->Close();
  delete window;
  window = nullptr;
  // Cleared so TearDown finds no window to free a second time.
  CardWindows[0] = nullptr;
  for (int i = 0; i < 10; ++i) Application->ProcessMessages();
  EXPECT_EQ(Slot().LinkAnalysis.EsNo, 0);
  EXPECT_EQ(Slot().LinkAnalysis.BitBytes[2], 0xFF);
}

TEST_F(CardWindowTest, NoLinkAnalysisReadsOnTheSetupPage) {
  Slot().Setup.BerTestingEnabled = 1;
  for (int tick = 0; tick < 10; ++tick) {
    window->PollBitsync();
    ASSERT_TRUE(PumpUntil([this] { return !window->PollThreadBusy(); }));
  }
  // The pause gives any pass started by mistake time to change the counter or the bytes.
  Sleep(50);
  EXPECT_EQ(LinkAnalysisAlternationCounter[0], 0);
  EXPECT_EQ(Slot().LinkAnalysis.BitBytes[2], 0);
}

TEST_F(CardWindowTest, ClosingStopsTheWorkerAndFreesThePanels) {
  ShowPage(window->TabSheetAnalysis);
  window->PollBitsync();  // makes the worker
  // A known position, so the place stored on closing can be checked as 260 by 230 afterwards.
  window->SetBounds(260, 230, window->Width(), window->Height());
  window->Close();
  EXPECT_TRUE(window->Closed());
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(window->IrigPanel(), nullptr);
  EXPECT_EQ(window->LinkAnalysisPanel(), nullptr);
  EXPECT_EQ(window->BitsyncPanel(), nullptr);
  EXPECT_EQ(CardWindowPlaces[0].Left, 260);
  EXPECT_EQ(CardWindowPlaces[0].Top, 230);
  EXPECT_FALSE(CardWindowPlaces[0].Visible);
  // A closed window is not polled into a new worker.
  window->PollBitsync();
  window->PollIrig();
  window->PollBitsyncStatus();
  EXPECT_FALSE(window->PollThreadBusy());
}

// A panel reaches its card window only through OnEdited. Without a listener
// an edit changes the record but nobody hears it: the set-up panels are not
// redrawn, the IRIG panel redraws and stays silent. With one, each edit is
// told once, the panel the sender, and the panel shows the record again.
TEST_F(CardWindowTest, APanelTellsItsEditsOnlyThroughOnEdited) {
  // The three panels sit on a host inside a separate form and are bound to the same slot records
  // as the window, so their edits change the card's values without marking the window.
  std::unique_ptr<TForm> owner = CreateForm<TForm>(FormSpec());
  auto* host = new TPanel(owner.get(), ControlSpec().Bounds(0, 0, 227, 400));
  auto irig = CreateForm<TIrigReaderMmiForm>(host, 0, &Slot().IrigTrack, &Slot().IrigSetup);
  auto bitsync = CreateForm<TBitsyncMmiForm>(host, 0, &Slot().Setup, &Slot().QuickReactMode, false);
  auto analysis = CreateForm<TBitsyncLaMmiForm>(host, 0, &Slot().LinkAnalysis, &Slot().Setup);
  analysis->Show();
  auto pickSource = [&bitsync](int tag) { bitsync->PopupMenuInputSource.Items()->Items(tag)->Click(); };
  // Taken before any edit: picking source 2 with no listener changes the record but the label must
  // still show this first name.
  std::string firstSource = InputSourceMenuNames.NameOf(Slot().Setup.InputSource);
  // Kept so the end of the test can check that clicking the pattern source changed ExtBerMode.
  uint8_t patternSource = Slot().Setup.ExtBerMode;
  struct Case {
    const char* what;
    TCardPanel* panel;
    std::function<void()> aloneEdit, toldEdit;
    TLabel* shown;  // a value that both edits change
    std::string shownAlone, shownTold;
    int toldClicks;
  } cases[] = {
      {"IRIG code", irig.get(), [&irig] { irig->LabelCode->Click(); }, [&irig] { irig->LabelCode->Click(); },
       irig->LabelCode, "IRIG A", "IRIG G", 2},
      {"input source", bitsync.get(), [&] { pickSource(2); }, [&] { pickSource(3); }, bitsync->LabelSource,
       firstSource, InputSourceMenuNames.NameOf(3), 0},
      {"BERT mode, then pattern source", analysis.get(), [&analysis] { analysis->LabelBertMode->Click(); },
       [&analysis] { analysis->LabelPatternSource->Click(); }, analysis->LabelBertMode, "Disabled", "Enabled", 0},
  };
  // Each case edits once with no listener and once with one; only the IRIG panel is expected to
  // click twice when told, the others not at all.
  for (const Case& c : cases) {
    output_->Clear();
    c.aloneEdit();
    EXPECT_EQ(c.shown->Caption().str(), c.shownAlone) << c.what;
    EXPECT_EQ(output_->Clicks(), 0) << c.what;

    int told = 0;
    TObject* sender = nullptr;
    // The listener captures locals by reference, so it is removed at the end of the loop body
    // before they go out of scope.
    c.panel->OnEdited = [&told, &sender](TObject* s) {
      ++told;
      sender = s;
    };
    c.toldEdit();
    EXPECT_EQ(told, 1) << c.what;
    EXPECT_EQ(sender, c.panel) << c.what;
    EXPECT_EQ(c.shown->Caption().str(), c.shownTold) << c.what;
    EXPECT_EQ(output_->Clicks(), c.toldClicks) << c.what;
    c.panel->OnEdited = nullptr;
  }
  // Two IRIG code clicks leave SourceFormat at 2, one past the 1 that a single click gives in the
  // edit test above.
  EXPECT_EQ(Slot().IrigSetup.SourceFormat, 2);
  EXPECT_EQ(Slot().Setup.InputSource, 3);
  EXPECT_EQ(Slot().Setup.BerTestingEnabled, 1);
  EXPECT_NE(Slot().Setup.ExtBerMode, patternSource);
  EXPECT_FALSE(window->Changed()) << "the card window's own panels were not edited";
}

// The card window and its three panels on a display, with a card binding
// whose exports are the test's: every click, popup, prompt, check box,
// colour, "Not Loaded" mark and Re Load send.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BitsyncLaMmiForm.h"
#include "Dialogs.h"
#include "FakeTq31Card.h"
#include "IrigReaderMmiForm.h"
#include "PanelBinding.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "Tq31Globals.h"
#include "Tq31MmiForm.h"
#include "Tq31SetupMmiForm.h"

namespace {

// The client area of a window as the screen shows it, one 0x00RRGGBB value
// a pixel, row by row.
std::vector<uint32_t> PixelsOf(HWND window) {
  // Copies the window's client area from its screen DC into a 32-bit DIB. The negative height
  // makes the DIB top-down, so the vector starts with the top row. GdiFlush ensures the copy is
  // finished before the bits are read, and every GDI object made here is released before
  // returning.
  RECT client = {};
  GetClientRect(window, &client);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const uint32_t* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(first, first + client.right * client.bottom);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

// One prompt as the input handler saw it: its caption, its prompt, and the value it showed before
// the answer replaced it.
struct Asked {
  std::string caption, prompt, shown;
};

// SetUp installs a fake binding of three cards, not simulated; card index 1 is single-channel, as
// the first case shows. TearDown deletes the card windows before removing the binding they were
// built on. It then puts back the prompt handler and the popup hook.
class CardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeBinding(3, false); }
  void TearDown() override {
    for (TTq31MmiForm*& window : CardWindows) {
      delete window;
      window = nullptr;
    }
    RemoveFakeBinding();
    InputQueryHandler = nullptr;
    ShowPanelPopup = savedPopup_;
  }

  TTq31MmiForm* Open(int card) {
    // The window is owned through CardWindows, where TearDown deletes it. OnEdited counts what the
    // main window would be told. BuildPanels must run before any panel accessor is used.
    TTq31MmiForm* window = CreateForm<TTq31MmiForm>(card, CardBinding->slots[card].singleChannel).release();
    CardWindows[card] = window;
    window->OnEdited = [this](TObject*) { ++mainWindowEdits_; };
    window->BuildPanels();
    // Not shown: an activated window would take the focus from the window
    // tests of other programs that run beside these on the same display.
    return window;
  }
  Tq31ChannelSetup& Setup(int card, int channel) { return CardBinding->Channel(card, channel)->setup; }
  prog31bitsyncclass& Channel(int card, int channel) { return *CardBinding->Channel(card, channel); }

  // The prompts answer with the given texts in turn (an empty entry cancels).
  void Answer(std::vector<std::string> answers) {
    // Each call starts fresh lists of answers and of recorded prompts, so asked_[0] is always the
    // first prompt after this call.
    answers_ = answers;
    asked_.clear();
    // Every prompt is recorded. When the list runs out or the entry is empty, the handler answers
    // false (the cancel path) and leaves the value as shown.
    InputQueryHandler = [this](const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
      asked_.push_back({caption.str(), prompt.str(), value.str()});
      if (answers_.empty()) return false;
      std::string answer = answers_.front();
      answers_.erase(answers_.begin());
      if (answer.empty()) return false;
      value = answer.c_str();
      return true;
    };
  }
  // The popup that a label opens picks the item with this tag.
  void PickFromPopup(int tag) {
    // Replaces the real popup: the menu is recorded and each item carrying the tag is clicked, so
    // its handler runs as if the user had picked it.
    ShowPanelPopup = [this, tag](TPopupMenu& menu, TControl&) {
      shownMenu_ = &menu;
      for (int i = 0; i < menu.Items()->Count(); ++i)
        if (menu.Items()->Items(i)->Tag() == tag) menu.Items()->Items(i)->Click();
    };
  }
  // BM_CLICK goes through the control's window procedure, so the check state toggles and the click
  // handler runs.
  static void ClickCheckBox(TCheckBox* box) { SendMessageA(box->Handle(), BM_CLICK, 0, 0); }

  std::vector<std::string> answers_;
  std::vector<Asked> asked_;
  TPopupMenu* shownMenu_ = nullptr;
  int mainWindowEdits_ = 0;
  // Initialised when the fixture is built, before any case replaces the hook, so TearDown can
  // restore the program's own.
  std::function<void(TPopupMenu&, TControl&)> savedPopup_ = ShowPanelPopup;
};

// The caption counts cards from 1. Card index 1 is single-channel: its second analysis tab and
// Bitsync panel are hidden. Both channels' panels are still built, and the window is shorter.
TEST_F(CardWindowTest, PagesCaptionAndSingleChannelCard) {
  TTq31MmiForm* window = Open(0);
  EXPECT_EQ("TQ31 Card 1", window->Caption().str());
  EXPECT_EQ(432, window->ClientWidth());
  EXPECT_EQ(4, window->PageControl1->PageCount());
  EXPECT_EQ(window->TabSheetSetup, window->PageControl1->ActivePage());
  EXPECT_TRUE(window->TabSheetAnalysis2->TabVisible());
  EXPECT_EQ("Bitsync Channel 2", window->SetupPanel(1)->LabelBsLabel->Caption().str());

  TTq31MmiForm* single = Open(1);
  EXPECT_EQ("TQ31 Card 2", single->Caption().str());
  EXPECT_FALSE(single->TabSheetAnalysis2->TabVisible());
  EXPECT_FALSE(single->PanelBitsync2->Visible());
  EXPECT_NE(nullptr, single->SetupPanel(1));
  EXPECT_NE(nullptr, single->LinkAnalysisPanel(1));
  EXPECT_LT(single->Height(), window->Height());
}

TEST_F(CardWindowTest, SimulatedCardsSayItInTheCaption) {
  RemoveFakeBinding();
  InstallFakeBinding(2, true);
  EXPECT_EQ("TQ31 Card 2 SIMULATED", Open(1)->Caption().str());
}

// Each channel is sent in turn with its ChannelBusy flag up, which the fake records as
// busyWhileSent, and both flags are down afterwards. The single-channel card sends channel 0 only.
TEST_F(CardWindowTest, SendsEachChannelWithPollingPaused) {
  TTq31MmiForm* window = Open(0);
  EXPECT_TRUE(window->SendBitsyncSetups());
  ASSERT_EQ(2u, FakeTq31Card::setups.size());
  EXPECT_EQ(0, FakeTq31Card::setups[0].channel);
  EXPECT_EQ(1, FakeTq31Card::setups[1].channel);
  EXPECT_EQ(2000000, FakeTq31Card::setups[1].setup.Bitrate);
  EXPECT_TRUE(FakeTq31Card::setups[0].busyWhileSent);
  EXPECT_TRUE(FakeTq31Card::setups[1].busyWhileSent);
  EXPECT_FALSE(ChannelBusy[0][0] || ChannelBusy[0][1]);

  FakeTq31Card::setups.clear();
  EXPECT_TRUE(Open(1)->SendBitsyncSetups());
  ASSERT_EQ(1u, FakeTq31Card::setups.size());
  EXPECT_EQ(1, FakeTq31Card::setups[0].card);
  EXPECT_EQ(0, FakeTq31Card::setups[0].channel);
}

// The prompt shows the bounds and the current rate. An accepted entry is stored, shown in MBps and
// marks the panel Not Loaded. It also puts a leading "*" on the window caption, tells the main
// window once, and sends nothing.
TEST_F(CardWindowTest, BitRatePromptWithItsBounds) {
  TTq31MmiForm* window = Open(0);
  TTq31SetupMMIForm* panel = window->SetupPanel(1);
  Answer({"25000000"});
  panel->LabelBitRate->Click();
  ASSERT_EQ(1u, asked_.size());
  EXPECT_EQ("Input Range 10 - 25000000", asked_[0].caption);
  EXPECT_EQ("Enter the Bit Rate", asked_[0].prompt);
  EXPECT_EQ("2000000", asked_[0].shown);
  EXPECT_EQ(25000000, Setup(0, 1).Bitrate);
  EXPECT_EQ("25.0000 MBps", panel->LabelBitRate->Caption().str());
  EXPECT_TRUE(panel->LabelNotLoaded->Visible());
  EXPECT_TRUE(FakeTq31Card::setups.empty()) << "an edit sends nothing";
  EXPECT_EQ("*TQ31 Card 1", window->Caption().str());
  EXPECT_EQ(1, mainWindowEdits_);

  struct Case {
    const char* entry;
    int stored;
    int buzzes;
  } cases[] = {{"9", 10, 0}, {"999", 999, 0}, {"30000000", 25000000, 0}, {"fast", 25000000, 1}};
  for (const Case& c : cases) {
    FakeTq31Card::tones.clear();
    Answer({c.entry});
    panel->LabelBitRate->Click();
    EXPECT_EQ(c.stored, Setup(0, 1).Bitrate) << c.entry;
    EXPECT_EQ(c.buzzes, FakeTq31Card::Buzzes()) << c.entry;
  }
  // A biphase input code halves the bound.
  Setup(0, 1).PcmInputCode = 15;
  Answer({"20000000"});
  panel->LabelBitRate->Click();
  // The bound is 25000000 / 2 = 12500000, which is also where the entry 20000000 ends up.
  EXPECT_EQ("Input Range 10 - 12500000", asked_[0].caption);
  EXPECT_EQ(12500000, Setup(0, 1).Bitrate);
}

// The code popups store the tag that was picked. At 25 Mbps, BIOL (tag 15) halves the rate to the
// biphase bound, while K7_VITERBI (tag 25) keeps it. The output and tape-output codes change no
// rate, and no pick sends anything.
TEST_F(CardWindowTest, CodePopupsAndTheRateLimitOfBiphase) {
  TTq31SetupMMIForm* panel = Open(0)->SetupPanel(0);
  EXPECT_EQ(27, panel->PopupMenuInputCode.Items()->Count());
  EXPECT_EQ("BIOL", panel->PopupMenuInputCode.Items()->Items(15)->Caption().str());
  EXPECT_EQ(8, panel->PopupMenuLoopBw.Items()->Count());
  EXPECT_EQ("2.00", panel->PopupMenuLoopBw.Items()->Items(7)->Caption().str());
  Setup(0, 0).Bitrate = 25000000;
  Setup(0, 0).LoopBw = 1;
  PickFromPopup(25);  // K7_VITERBI leaves the rate alone
  panel->LabelInputCode->Click();
  EXPECT_EQ(&panel->PopupMenuInputCode, shownMenu_);
  EXPECT_EQ(25000000, Setup(0, 0).Bitrate);
  EXPECT_EQ("K7_VITERBI", panel->LabelInputCode->Caption().str());
  PickFromPopup(15);  // BIOL halves it
  panel->LabelInputCode->Click();
  EXPECT_EQ(12500000, Setup(0, 0).Bitrate);
  EXPECT_EQ("12.5000 MBps", panel->LabelBitRate->Caption().str());

  PickFromPopup(26);
  panel->LabelOutputCode->Click();
  EXPECT_EQ(&panel->PopupMenuOutputCode, shownMenu_);
  EXPECT_EQ(26, Setup(0, 0).PcmOutputCode);
  PickFromPopup(3);
  panel->LabelTapeOutputCode->Click();
  EXPECT_EQ(&panel->PopupMenuTapeOutputCode, shownMenu_);
  EXPECT_EQ(3, Setup(0, 0).PcmTapeOutput);
  EXPECT_EQ("R11NRZ_L", panel->LabelTapeOutputCode->Caption().str());
  EXPECT_TRUE(FakeTq31Card::setups.empty());
}

// At 25 Mbps, entry 7 is too wide: the stored index becomes 1, shown as "0.02", and two click
// tones sound. Entry 0 is taken silently, and at 100000 bit/s entry 7 is taken as picked.
TEST_F(CardWindowTest, LoopBandwidthTooWideForTheRateIsBroughtToTheBound) {
  TTq31SetupMMIForm* panel = Open(0)->SetupPanel(0);
  Setup(0, 0).Bitrate = 25000000;
  PickFromPopup(7);
  panel->LabelBw->Click();
  EXPECT_EQ(&panel->PopupMenuLoopBw, shownMenu_);
  EXPECT_EQ(1, Setup(0, 0).LoopBw);
  EXPECT_EQ("0.02", panel->LabelBw->Caption().str());
  EXPECT_EQ(2, FakeTq31Card::Clicks());
  FakeTq31Card::tones.clear();
  PickFromPopup(0);
  panel->LabelBw->Click();
  EXPECT_EQ(0, Setup(0, 0).LoopBw);
  EXPECT_EQ(0, FakeTq31Card::Clicks());
  // A slower rate allows every entry.
  Setup(0, 0).Bitrate = 100000;
  PickFromPopup(7);
  panel->LabelBw->Click();
  EXPECT_EQ(7, Setup(0, 0).LoopBw);
}

// Going from SE Input 2 to Diff Input turns the single-ended 75 Ohm (index 1) into index 0, 120
// Ohm, because the differential popup has no 75 Ohm entry.
TEST_F(CardWindowTest, SourceImpedanceAndTheInvalidDifferentialEntries) {
  TTq31SetupMMIForm* panel = Open(0)->SetupPanel(0);
  Setup(0, 0).InputImpedence = 1;
  PickFromPopup(1);
  panel->LabelInputImpedence->Click();
  EXPECT_EQ(&panel->PopupMenuInputImpedence, shownMenu_);
  EXPECT_EQ("75 Ohm", panel->LabelInputImpedence->Caption().str());

  panel->LabelSource->Click();  // SE Input 2
  panel->LabelSource->Click();  // Diff Input: 75 Ohm does not exist there
  EXPECT_EQ("Diff Input", panel->LabelSource->Caption().str());
  EXPECT_EQ(0, Setup(0, 0).InputImpedence);
  EXPECT_EQ("120 Ohm", panel->LabelInputImpedence->Caption().str());

  // Entries 1 and 3 of the differential popup read Invalid. Picking one buzzes and keeps index 0.
  for (int invalid : {1, 3}) {
    FakeTq31Card::tones.clear();
    PickFromPopup(invalid);
    panel->LabelInputImpedence->Click();
    EXPECT_EQ(&panel->PopupMenuInputImpedenceDiff, shownMenu_);
    EXPECT_EQ("Invalid", panel->PopupMenuInputImpedenceDiff.Items()->Items(invalid)->Caption().str());
    EXPECT_EQ(0, Setup(0, 0).InputImpedence);
    EXPECT_EQ(1, FakeTq31Card::Buzzes());
  }
  PickFromPopup(2);
  panel->LabelInputImpedence->Click();
  EXPECT_EQ("1000 Ohm", panel->LabelInputImpedence->Caption().str());

  // A set-up recalled with an invalid differential index is corrected before
  // it goes to the card.
  Setup(0, 0).InputImpedence = 3;
  // The send corrects the recalled index 3 to 0 in the record the card gets.
  EXPECT_TRUE(panel->SendChannelSetup());
  ASSERT_EQ(1u, FakeTq31Card::setups.size());
  EXPECT_EQ(0, FakeTq31Card::setups[0].setup.InputImpedence);

  panel->LabelSource->Click();
  panel->LabelSource->Click();
  EXPECT_EQ("PCM Sim Ch", panel->LabelSource->Caption().str());
  // PCM Sim Ch is stored as input 0 with the loopback flag set, and the refresh rebuilds the
  // caption from those two fields. The next click clears the flag and returns to SE Input 1.
  EXPECT_EQ(0, Setup(0, 0).InputSelect);
  EXPECT_EQ(1, Setup(0, 0).Tq38PcmSimLoopback);
  panel->RefreshPanel();
  EXPECT_EQ("PCM Sim Ch", panel->LabelSource->Caption().str());
  panel->LabelSource->Click();
  EXPECT_EQ("SE Input 1", panel->LabelSource->Caption().str());
  EXPECT_EQ(0, Setup(0, 0).Tq38PcmSimLoopback);
}

TEST_F(CardWindowTest, ClockPhaseDetectorAndCheckBoxes) {
  TTq31MmiForm* window = Open(0);
  TTq31SetupMMIForm* panel = window->SetupPanel(0);
  // One clock-phase click gives 90 Deg. One detector click gives RRC with beta 30, shown as 0.3.
  panel->LabelClockPhase->Click();
  EXPECT_EQ("90 Deg", panel->LabelClockPhase->Caption().str());
  panel->LabelDetMethod->Click();
  EXPECT_EQ("RRC   0.3", panel->LabelDetMethod->Caption().str());
  EXPECT_EQ(1, Setup(0, 0).BitDm);
  EXPECT_EQ(30, Setup(0, 0).RrcFilterBeta);

  // The NRZ-L check box sets only DisableOutputAnEsno5, leaving EnhancedAcqMode at 0; a second
  // click clears it.
  ClickCheckBox(panel->CheckBoxNrzlDisableEsno);
  EXPECT_EQ(1, Setup(0, 0).DisableOutputAnEsno5);
  EXPECT_EQ(0, Setup(0, 0).EnhancedAcqMode);
  ClickCheckBox(panel->CheckBoxNrzlDisableEsno);
  EXPECT_EQ(0, Setup(0, 0).DisableOutputAnEsno5);

  // A set-up recalled behind the open panel keeps its own detector and
  // check boxes; showing them is no edit.
  TTq31SetupMMIForm* other = window->SetupPanel(1);
  Setup(0, 1).BitDm = 1;
  Setup(0, 1).RrcFilterBeta = 70;
  Setup(0, 1).DisableOnTapeOutOn = 1;
  // Traced: beta 70 reads back as "RRC   0.7", the tape-out box is checked from
  // DisableOnTapeOutOn, and the record sent still carries 70.
  window->RefreshPanels();
  EXPECT_EQ(70, Setup(0, 1).RrcFilterBeta);
  EXPECT_EQ("RRC   0.7", other->LabelDetMethod->Caption().str());
  EXPECT_TRUE(other->CheckBoxDisableAtTapeOut->Checked());
  EXPECT_FALSE(other->NotLoaded());
  EXPECT_TRUE(other->SendChannelSetup());
  EXPECT_EQ(70, FakeTq31Card::setups.back().setup.RrcFilterBeta);
}

TEST_F(CardWindowTest, ReLoadClearsNotLoadedOnlyWhenTheCardTookTheSetUp) {
  TTq31MmiForm* window = Open(0);
  TTq31SetupMMIForm* panel = window->SetupPanel(0);
  panel->LabelClockPhase->Click();
  // A refused Re Load still sends once, keeps the panel Not Loaded, buzzes and lowers the busy
  // flag. The accepted one carries the edited phase 1 and clears the mark.
  FakeTq31Card::setupResult = false;
  panel->PanelBitsyncReload->Click();
  EXPECT_EQ(1u, FakeTq31Card::setups.size());
  EXPECT_TRUE(panel->NotLoaded());
  EXPECT_TRUE(panel->LabelNotLoaded->Visible());
  EXPECT_EQ(1, FakeTq31Card::Buzzes());
  EXPECT_FALSE(ChannelBusy[0][0]);

  FakeTq31Card::setupResult = true;
  panel->PanelBitsyncReload->Click();
  EXPECT_EQ(2u, FakeTq31Card::setups.size());
  EXPECT_EQ(1, FakeTq31Card::setups[1].setup.PcmOutClockPhase);
  EXPECT_FALSE(panel->NotLoaded());
  EXPECT_FALSE(panel->LabelNotLoaded->Visible());
}

// Each panel's own Re Load that reaches the card takes the "*" away, as the
// link-analysis Re Load does; one the card refuses leaves it.
TEST_F(CardWindowTest, EveryReLoadThatReachesTheCardClearsTheEditedMark) {
  TTq31MmiForm* window = Open(0);
  // Each row pairs one panel's edit and Re Load with the fake's switch for the card's answer. The
  // IRIG load takes 0 as accepted and 6 as refused, while the set-up send takes a bool. The rows
  // run one after another on the same window, and each ends with no mark.
  struct Case {
    const char* panel;
    std::function<void()> edit, reload;
    std::function<void(bool)> cardTakes;
  } cases[] = {
      {"IRIG", [window] { window->IrigPanel()->LabelCode->Click(); },
       [window] { window->IrigPanel()->PanelIrigReload->Click(); },
       [](bool takes) { FakeTq31Card::irigLoadResult = takes ? 0 : 6; }},
      {"set-up", [window] { window->SetupPanel(1)->LabelClockPhase->Click(); },
       [window] { window->SetupPanel(1)->PanelBitsyncReload->Click(); },
       [](bool takes) { FakeTq31Card::setupResult = takes; }},
      {"link analysis", [window] { window->LinkAnalysisPanel(0)->LabelForcedError->Click(); },
       [window] { window->LinkAnalysisPanel(0)->PanelBitsyncReload->Click(); },
       [](bool takes) { FakeTq31Card::setupResult = takes; }},
  };
  for (const Case& c : cases) {
    c.edit();
    EXPECT_EQ("*TQ31 Card 1", window->Caption().str()) << c.panel;
    c.cardTakes(false);
    c.reload();
    EXPECT_EQ("*TQ31 Card 1", window->Caption().str()) << c.panel;
    c.cardTakes(true);
    c.reload();
    EXPECT_EQ("TQ31 Card 1", window->Caption().str()) << c.panel;
    EXPECT_FALSE(window->EditedMark()) << c.panel;
  }
}

// A Re Load speaks for the set-ups it sent: while another panel of the window
// is still "Not Loaded" the "*" stays, and the last Re Load takes it away.
// The link-analysis Re Load sends every channel's set-up, so it also loads
// the set-up panels.
TEST_F(CardWindowTest, EditedMarkStaysWhileAnotherPanelIsNotLoaded) {
  TTq31MmiForm* window = Open(0);
  struct Panel {
    std::function<void()> edit, reload;
  };
  const Panel irig{[window] { window->IrigPanel()->LabelCode->Click(); },
                   [window] { window->IrigPanel()->PanelIrigReload->Click(); }};
  const Panel setup2{[window] { window->SetupPanel(1)->LabelClockPhase->Click(); },
                     [window] { window->SetupPanel(1)->PanelBitsyncReload->Click(); }};
  const Panel analysis1{[window] { window->LinkAnalysisPanel(0)->LabelForcedError->Click(); },
                        [window] { window->LinkAnalysisPanel(0)->PanelBitsyncReload->Click(); }};
  // The rows hold references to the Panel locals above, which outlive the loop. Each row edits two
  // panels, reloads one, checks the caption, then reloads the other.
  struct Case {
    const char* name;
    const Panel &left, &reloaded;
    const char* captionAfter;
  } cases[] = {
      {"IRIG left, set-up 2 reloaded", irig, setup2, "*TQ31 Card 1"},
      {"IRIG left, link analysis 1 reloaded", irig, analysis1, "*TQ31 Card 1"},
      {"set-up 2 left, IRIG reloaded", setup2, irig, "*TQ31 Card 1"},
      {"link analysis 1 left, IRIG reloaded", analysis1, irig, "*TQ31 Card 1"},
      {"link analysis 1 left, set-up 2 reloaded", analysis1, setup2, "*TQ31 Card 1"},
      {"set-up 2 sent by link analysis 1's Re Load", setup2, analysis1, "TQ31 Card 1"},
  };
  for (const Case& c : cases) {
    c.left.edit();
    c.reloaded.edit();
    c.reloaded.reload();
    EXPECT_EQ(c.captionAfter, window->Caption().str()) << c.name;
    c.left.reload();
    EXPECT_EQ("TQ31 Card 1", window->Caption().str()) << c.name;
  }
}

// A bar whose height changes is drawn as a full repaint draws it: nothing of
// its old outline stays inside it.
TEST_F(CardWindowTest, BarsAfterARefreshLookAsAfterAFullRepaint) {
  TTq31MmiForm* window = Open(0);
  // Shown without taking the focus from the other window tests.
  ShowWindow(window->Handle(), SW_SHOWNOACTIVATE);
  TTq31SetupMMIForm* panel = window->SetupPanel(0);
  Tq31ExtendedStatus& extended = Channel(0, 0).extendedStatus;
  TShape* const bars[] = {panel->ShapeB1Strong,   panel->ShapeMADefinite, panel->ShapeC,
                          panel->ShapeMBDefinite, panel->ShapeB0Strong,   panel->ShapeDutyCycle1s,
                          panel->ShapeDutyCycle0s};
  // RDW_ALLCHILDREN reaches the bars' own windows. The first paint redraws only what the refresh
  // invalidated. The second invalidates and erases everything, giving the full repaint the pixels
  // are compared with.
  auto paint = [window](UINT how) { RedrawWindow(window->Handle(), nullptr, nullptr, how | RDW_ALLCHILDREN); };
  for (int level : {10, 40, 15, 25}) {  // heights that grow and shrink
    // Levels 0, 1, 4 and 5 get the level, and level 8 gets twice that; traced at 40, level 8 is
    // 80.
    for (int i : {0, 1, 4, 5}) extended.Levels[i] = level;
    extended.Levels[8] = 2 * level;
    window->RefreshPanels();
    paint(RDW_UPDATENOW);
    std::vector<std::vector<uint32_t>> refreshed;
    for (TShape* bar : bars) refreshed.push_back(PixelsOf(bar->Handle()));
    paint(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    for (size_t i = 0; i < refreshed.size(); ++i)
      EXPECT_TRUE(refreshed[i] == PixelsOf(bars[i]->Handle())) << bars[i]->Name().str() << " at level " << level;
  }
}

TEST_F(CardWindowTest, LiveValuesBarsAndLamps) {
  TTq31MmiForm* window = Open(0);
  TTq31SetupMMIForm* panel = window->SetupPanel(0);
  Tq31ExtendedStatus& extended = Channel(0, 0).extendedStatus;
  extended.EsNo = -25.3;
  extended.Vpp = 1.5;
  extended.Levels[0] = 0;
  extended.Levels[1] = 20;
  extended.Levels[4] = 30;
  extended.Levels[5] = 10;
  extended.Levels[8] = 150;
  Channel(0, 0).linkAnalysisBlock.Flags[6] = 1;
  Channel(0, 0).voltages.AnyReadingZero = 1;
  window->RefreshPanels();
  // The expected texts show the shown ranges: Es/No -25.3 appears as -10.00, and a level 8 of 150
  // appears as 100 %. The MA bar's bottom sits 5 pixels above the confidence label: top + height 5
  // = label top - 5.
  EXPECT_EQ("-10.00", panel->LabelEsNo->Caption().str());
  EXPECT_EQ("1.50", panel->LabelVpp->Caption().str());
  EXPECT_EQ(5, panel->ShapeMADefinite->Height());
  EXPECT_EQ(panel->LabelConfidenceLabel->Top() - 5, panel->ShapeMADefinite->Top() + 5);
  EXPECT_EQ("Confidence 60%", panel->ShapeC->Hint().str());
  EXPECT_EQ("Definite 0s 0%", panel->ShapeMADefinite->Hint().str());
  EXPECT_EQ("60 % ", panel->LabelConfidence->Caption().str());
  EXPECT_EQ("100 % ", panel->LabelDensity->Caption().str());
  EXPECT_EQ(0, panel->ShapeDutyCycle0s->Height());
  EXPECT_GE(panel->ShapeDutyCycle1s->Height(), 0);
  EXPECT_EQ(0x0000FFu, panel->ShapeDutyCycle1s->BrushColor());
  EXPECT_EQ(0x00FF00u, panel->ShapePllLocked->BrushColor());
  EXPECT_EQ(0x00FFFFu, panel->ShapeInputQualityThreshold->BrushColor());
  EXPECT_EQ(0x00FFFFu, panel->ShapeBIT->BrushColor());

  // The density colour survives the next refreshes and a colour change.
  extended.Levels[8] = 50;
  window->RefreshPanels();
  window->ApplyColours(PanelColour, ValueFontColour, LabelFontColour);
  window->RefreshPanels();
  EXPECT_EQ(0x00FF00u, panel->ShapeDutyCycle0s->BrushColor());
  EXPECT_EQ(0x00FF00u, panel->ShapeDutyCycle1s->BrushColor());
  EXPECT_EQ(0x84FF84u, panel->ShapeB1Strong->BrushColor());
  EXPECT_EQ(0x663301u, panel->PanelSetup->Color());
  EXPECT_EQ(0x00FFFFu, panel->LabelBitRate->FontColor());
  EXPECT_EQ(0u, panel->LabelBitRate->Color());
}

TEST_F(CardWindowTest, PageChoiceDrivesTheBertReadsAndTheRedraw) {
  TTq31MmiForm* window = Open(2);
  window->PageControl1->SetActivePage(window->TabSheetAnalysis2);
  // The change handler is called after each page switch. It raises LinkAnalysisVisible only for
  // the channel of the shown analysis page, and for neither channel on the IRIG page.
  window->PageControl1Change(window->PageControl1);
  EXPECT_FALSE(LinkAnalysisVisible[2][0]);
  EXPECT_TRUE(LinkAnalysisVisible[2][1]);
  window->PageControl1->SetActivePage(window->TabSheetIrig);
  window->PageControl1Change(window->PageControl1);
  EXPECT_FALSE(LinkAnalysisVisible[2][0] || LinkAnalysisVisible[2][1]);

  // Only the shown link-analysis panel is redrawn.
  TBitsyncLaMmiForm* first = window->LinkAnalysisPanel(0);
  Setup(2, 0).BertEnable = 1;
  window->RefreshPanels();
  // While hidden, the panel still reads Disabled after BertEnable was set. It catches up on the
  // first refresh after its page is shown.
  EXPECT_EQ("Disabled", first->LabelBertMode->Caption().str());
  window->PageControl1->SetActivePage(window->TabSheetAnalysis1);
  window->PageControl1Change(window->PageControl1);
  window->RefreshPanels();
  EXPECT_EQ("Enabled", first->LabelBertMode->Caption().str());
}

TEST_F(CardWindowTest, LinkAnalysisEditsAndCounts) {
  TTq31MmiForm* window = Open(0);
  TBitsyncLaMmiForm* panel = window->LinkAnalysisPanel(0);
  EXPECT_EQ("Disabled", panel->LabelBertMode->Caption().str());
  EXPECT_FALSE(panel->LabelPrnPattern->Visible());
  // A BERT mode click enables BERT, shows the pattern label and marks the panel Not Loaded. A
  // pattern click steps PRN 15 to PRN 17.
  panel->LabelBertMode->Click();
  EXPECT_EQ(1, Setup(0, 0).BertEnable);
  EXPECT_TRUE(panel->LabelPrnPattern->Visible());
  EXPECT_TRUE(panel->LabelNotLoaded->Visible());
  EXPECT_EQ("PRN 15", panel->LabelPrnPattern->Caption().str());
  panel->LabelPrnPattern->Click();
  EXPECT_EQ("PRN 17", panel->LabelPrnPattern->Caption().str());
  panel->LabelForcedError->Click();
  EXPECT_EQ("On", panel->LabelForcedError->Caption().str());

  EXPECT_EQ("FE6B2840", panel->LabelUserPattern->Caption().str());
  // The hex entry is shown upper case and stored one byte per field, first byte first: deadbeef
  // gives 0xDE in RrcFilterBeta_0 and 0xEF in RrcFilterBeta_3.
  Answer({"deadbeef"});
  panel->LabelUserPattern->Click();
  ASSERT_EQ(1u, asked_.size());
  EXPECT_EQ("Input Pattern", asked_[0].caption);
  EXPECT_EQ("Enter the FSP pattern in HEX", asked_[0].prompt);
  EXPECT_EQ("FE6B2840", asked_[0].shown);
  EXPECT_EQ("DEADBEEF", panel->LabelUserPattern->Caption().str());
  EXPECT_EQ(0xDE, Setup(0, 0).RrcFilterBeta_0);
  EXPECT_EQ(0xEF, Setup(0, 0).RrcFilterBeta_3);

  // Cancel stores nothing and marks nothing.
  panel->ClearNotLoaded();
  Answer({""});
  panel->LabelUserPattern->Click();
  EXPECT_EQ("DEADBEEF", panel->LabelUserPattern->Caption().str());
  EXPECT_FALSE(panel->NotLoaded());

  // The length is asked as 1 - 32 and stored minus 1, so 33 is brought to 32 and stored as 31, and
  // 1 is stored as 0. A non-number stores nothing and, after ClearNotLoaded, leaves no mark.
  Answer({"33"});
  panel->LabelUserPatternLength->Click();
  EXPECT_EQ("Input Range 1 - 32", asked_[0].caption);
  EXPECT_EQ("Enter the User Pattern Length", asked_[0].prompt);
  EXPECT_EQ(31, Setup(0, 0).BertUserPatLengthMinus1);
  Answer({"1"});
  panel->LabelUserPatternLength->Click();
  EXPECT_EQ(0, Setup(0, 0).BertUserPatLengthMinus1);
  EXPECT_EQ("1", panel->LabelUserPatternLength->Caption().str());
  panel->ClearNotLoaded();
  Answer({"many"});
  panel->LabelUserPatternLength->Click();
  EXPECT_EQ(0, Setup(0, 0).BertUserPatLengthMinus1);
  EXPECT_FALSE(panel->NotLoaded());

  // The lock lamp follows Flags[1]. It is green with no errors over 1000000 bits, 0x00FFFF once
  // errors show with no bits counted, and the plain panel colour when the flag drops.
  Channel(0, 0).receiveBert.ErrorCount = 0;
  Channel(0, 0).receiveBert.BitCount = 1000000;
  Channel(0, 0).linkAnalysisBlock.Flags[1] = 1;
  panel->RefreshPanel();
  EXPECT_EQ(0x00FF00u, panel->ShapePrnPatternLocked->BrushColor());
  EXPECT_EQ("0", panel->LabelErrorCount->Caption().str());
  Channel(0, 0).receiveBert.ErrorCount = 5;
  Channel(0, 0).receiveBert.BitCount = 0;
  panel->RefreshPanel();
  EXPECT_EQ(0x00FFFFu, panel->ShapePrnPatternLocked->BrushColor());
  EXPECT_EQ("5", panel->LabelErrorCount->Caption().str());
  Channel(0, 0).linkAnalysisBlock.Flags[1] = 0;
  panel->RefreshPanel();
  EXPECT_EQ(PanelColour, panel->ShapePrnPatternLocked->BrushColor());
}

TEST_F(CardWindowTest, LinkAnalysisReLoadSendsBothChannelsThroughTheCardWindow) {
  TTq31MmiForm* window = Open(0);
  TBitsyncLaMmiForm* first = window->LinkAnalysisPanel(0);
  TBitsyncLaMmiForm* second = window->LinkAnalysisPanel(1);
  first->LabelBertMode->Click();
  second->LabelBertMode->Click();
  window->SetupPanel(1)->LabelClockPhase->Click();
  EXPECT_EQ("*TQ31 Card 1", window->Caption().str());

  // The second panel's Re Load sends both channels' set-ups through the card window. Refused, that
  // panel and set-up panel 1 stay Not Loaded. Accepted, both records carry BertEnable 1 and both
  // panels lose the mark, while the first analysis panel keeps its own mark, and with it the "*",
  // until its own Re Load.
  FakeTq31Card::setupResult = false;
  second->PanelBitsyncReload->Click();
  EXPECT_EQ(2u, FakeTq31Card::setups.size());
  EXPECT_TRUE(second->NotLoaded());
  EXPECT_TRUE(window->SetupPanel(1)->NotLoaded());
  EXPECT_TRUE(window->EditedMark());

  FakeTq31Card::setups.clear();
  FakeTq31Card::setupResult = true;
  second->PanelBitsyncReload->Click();
  ASSERT_EQ(2u, FakeTq31Card::setups.size());
  EXPECT_EQ(1, FakeTq31Card::setups[0].setup.BertEnable);
  EXPECT_EQ(1, FakeTq31Card::setups[1].setup.BertEnable);
  EXPECT_FALSE(second->NotLoaded());
  EXPECT_FALSE(window->SetupPanel(1)->NotLoaded());
  EXPECT_TRUE(first->NotLoaded()) << "the other channel's link-analysis panel keeps its mark";
  EXPECT_EQ("*TQ31 Card 1", window->Caption().str()) << "a panel is still Not Loaded";
  first->PanelBitsyncReload->Click();
  EXPECT_FALSE(first->NotLoaded());
  EXPECT_EQ("TQ31 Card 1", window->Caption().str());
}

TEST_F(CardWindowTest, IrigPanelEditsReloadAndStatus) {
  TTq31MmiForm* window = Open(0);
  TIrigReaderMmiForm* panel = window->IrigPanel();
  IrigSetupRecord& setup = CardBinding->slots[0].irigSetup;
  EXPECT_EQ("IRIG B", panel->LabelCode->Caption().str());
  EXPECT_EQ("Enabled", panel->LabelFlywheel->Caption().str());
  // Calling LabelCodeClick and then Click makes two code steps, from B to G, stored as
  // SourceFormat 2. Each step tells the main window, hence 2 edits.
  panel->LabelCodeClick(panel->LabelCode);
  panel->LabelCode->Click();
  EXPECT_EQ("IRIG G", panel->LabelCode->Caption().str());
  EXPECT_EQ(2, setup.SourceFormat);
  EXPECT_TRUE(panel->LabelNotLoaded->Visible());
  EXPECT_EQ(2, mainWindowEdits_);

  // A track change marks the panel but sends the same record.
  panel->LabelTrack->Click();
  EXPECT_EQ("HALF RATE", panel->LabelTrack->Caption().str());
  EXPECT_EQ(1, CardBinding->slots[0].irigTrack);

  // A load result of 6 counts as refused: one record is sent, the mark is kept and one buzz
  // sounds. Result 0 clears the mark, and the second record carries format 2.
  FakeTq31Card::irigLoadResult = 6;
  panel->PanelIrigReload->Click();
  ASSERT_EQ(1u, FakeTq31Card::irigLoads.size());
  EXPECT_TRUE(panel->NotLoaded());
  EXPECT_EQ(1, FakeTq31Card::Buzzes());

  FakeTq31Card::irigLoadResult = 0;
  panel->PanelIrigReload->Click();
  ASSERT_EQ(2u, FakeTq31Card::irigLoads.size());
  EXPECT_EQ(2, FakeTq31Card::irigLoads[1].SourceFormat);
  EXPECT_FALSE(panel->NotLoaded());
  EXPECT_FALSE(panel->LabelNotLoaded->Visible());

  // Status and time as the card window polls them.
  FakeTq31Card::irigTime = 86400.5;
  FakeTq31Card::irigStatus = 3;
  window->PollIrig();
  EXPECT_EQ("INTERNAL RTC", panel->LabelStatus->Caption().str());
  // 86400.5 s is one whole day and half a second, shown as day 001 and .500.
  EXPECT_EQ("001:00:00:00.500", panel->LabelTime->Caption().str());
  panel->LabelSource->Click();
  EXPECT_EQ("External", panel->LabelSource->Caption().str());
  window->PollIrig();
  // The same status 3 reads INTERNAL RTC with the internal source and FLYWHEEL with the external
  // one. 42 is outside the known values and shows ERROR.
  EXPECT_EQ("FLYWHEEL", panel->LabelStatus->Caption().str());
  FakeTq31Card::irigStatus = 42;
  window->PollIrig();
  EXPECT_EQ("ERROR", panel->LabelStatus->Caption().str());
  // Non-zero results from both reads show OFF and drop the stored time to 0.
  FakeTq31Card::irigStatusResult = 4;
  FakeTq31Card::irigTimeResult = 5;
  window->PollIrig();
  EXPECT_EQ("OFF", panel->LabelStatus->Caption().str());
  EXPECT_EQ(0, panel->LastTime());
}

TEST_F(CardWindowTest, SimulatedIrigStatusFollowsTheSetUp) {
  RemoveFakeBinding();
  InstallFakeBinding(2, true);
  TTq31MmiForm* window = Open(0);
  IrigSetupRecord& setup = CardBinding->slots[0].irigSetup;
  setup.SourceExternal = 1;
  setup.FlywheelEnabled = 0;
  // In simulation the polled status follows the set-up: external without flywheel gives 2,
  // external with flywheel 3, internal 1. The send succeeds with no card behind it.
  window->PollIrig();
  EXPECT_EQ(2, window->IrigPanel()->LastStatus());
  setup.FlywheelEnabled = 1;
  window->PollIrig();
  EXPECT_EQ(3, window->IrigPanel()->LastStatus());
  setup.SourceExternal = 0;
  window->PollIrig();
  EXPECT_EQ(1, window->IrigPanel()->LastStatus());
  EXPECT_TRUE(window->SendIrigSetup());
}

TEST_F(CardWindowTest, ClosingFreesThePanelsAndKeepsThePlace) {
  TTq31MmiForm* window = Open(0);
  window->Show();
  window->SetBounds(150, 160, window->Width(), window->Height());
  window->PageControl1->SetActivePage(window->TabSheetAnalysis1);
  window->PageControl1Change(window->PageControl1);
  // Closing hides and marks the window, frees all three kinds of panel, saves its place 150,160 in
  // CardWindowPlaces and clears its LinkAnalysisVisible flag.
  window->Close();
  EXPECT_TRUE(window->MarkedClosed());
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(nullptr, window->IrigPanel());
  EXPECT_EQ(nullptr, window->SetupPanel(0));
  EXPECT_EQ(nullptr, window->LinkAnalysisPanel(1));
  EXPECT_EQ(150, CardWindowPlaces[0].Left);
  EXPECT_EQ(160, CardWindowPlaces[0].Top);
  EXPECT_FALSE(LinkAnalysisVisible[0][0]);
  // The scheduler may still reach it before the main window frees it.
  window->PollIrig();
  window->RefreshPanels();
  // After the close, the poll and refresh run without the freed panels, and the send answers
  // false.
  EXPECT_FALSE(window->SendBitsyncSetups());
}

// Without a card window a panel's "Re Load" sends nothing, does not sound
// and still clears the mark; with one, the card window's answer decides the
// mark. Edits are told through OnEdited, the panel the sender.
TEST_F(CardWindowTest, PanelsWithoutACardWindowAndTheirAnswers) {
  // The panels sit on a bare panel of a plain form, so there is no card window. track and
  // irigSetup are passed to the IRIG panel by address and are declared before it, so they outlive
  // it.
  std::unique_ptr<TForm> owner = CreateForm<TForm>(FormSpec());
  auto* host = new TPanel(owner.get(), ControlSpec().Bounds(0, 0, 424, 300));
  int track = 0;
  IrigSetupRecord irigSetup = {};
  auto irig = CreateForm<TIrigReaderMmiForm>(host, 0, &track, &irigSetup);
  auto analysis = CreateForm<TBitsyncLaMmiForm>(1, 0, host);
  // loadedClicks is the click-tone count a panel makes itself when a load is taken: 2 for IRIG, 0
  // for link analysis.
  struct Case {
    const char* what;
    TCardPanel* panel;
    TControl* value;   // an edit
    TControl* reload;  // its "Re Load"
    std::function<bool()> notLoaded;
    std::function<void(TReloadEvent)> answerWith;
    int loadedClicks;  // the panel's own on a load the card took
  } cases[] = {
      {"IRIG", irig.get(), irig->LabelFlywheel, irig->PanelIrigReload, [&irig] { return irig->NotLoaded(); },
       [&irig](TReloadEvent answer) { irig->OnReload = answer; }, 2},
      {"link analysis", analysis.get(), analysis->LabelBertMode, analysis->PanelBitsyncReload,
       [&analysis] { return analysis->NotLoaded(); },
       [&analysis](TReloadEvent answer) { analysis->OnReload = answer; }, 0},
  };
  for (const Case& c : cases) {
    FakeTq31Card::Reset();
    c.value->Click();
    EXPECT_TRUE(c.notLoaded()) << c.what;
    c.reload->Click();
    EXPECT_FALSE(c.notLoaded()) << c.what;
    EXPECT_EQ(0, FakeTq31Card::Clicks()) << c.what;
    EXPECT_TRUE(FakeTq31Card::irigLoads.empty() && FakeTq31Card::setups.empty()) << c.what;

    // From here OnEdited and OnReload are set. The OnReload answer alone decides the mark, and
    // nothing reaches the fake card either way.
    int told = 0, asked = 0;
    TObject* sender = nullptr;
    c.panel->OnEdited = [&told, &sender](TObject* s) {
      ++told;
      sender = s;
    };
    for (bool taken : {false, true}) {
      c.answerWith([&asked, &sender, taken](TObject* s) {
        ++asked;
        sender = s;
        return taken;
      });
      FakeTq31Card::Reset();
      c.value->Click();
      c.reload->Click();
      EXPECT_EQ(!taken, c.notLoaded()) << c.what << (taken ? ": taken" : ": refused");
      EXPECT_EQ(taken ? c.loadedClicks : 0, FakeTq31Card::Clicks()) << c.what;
      EXPECT_TRUE(FakeTq31Card::irigLoads.empty() && FakeTq31Card::setups.empty()) << c.what;
    }
    EXPECT_EQ(2, told) << c.what;
    EXPECT_EQ(2, asked) << c.what;
    EXPECT_EQ(c.panel, sender) << c.what;
  }
  // No card window was opened, so the main window's counter saw none of these edits.
  EXPECT_EQ(0, mainWindowEdits_);
}

}  // namespace

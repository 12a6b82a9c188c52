// The window layer on a real display (Xvfb under Wine).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "LayerLog.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace {

// Pumps messages until done() or a generous deadline; the deadline only
// keeps a broken build from hanging.
template <class Done>
bool PumpUntil(Done done, DWORD limitMs = 5000) {
  // The unsigned subtraction keeps the elapsed time right even if the tick count wraps.
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    // Sleeps up to 10 ms or until input arrives, so the loop neither spins nor waits long once a
    // message is posted.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    // Serves whatever is queued; timers, posted messages and synchronised calls reach their
    // handlers here.
    Application->ProcessMessages();
  }
  return true;
}

std::string WindowText(HWND hwnd) {
  char text[256] = "";
  // Text longer than 255 characters would be cut to fit the buffer and its terminator.
  GetWindowTextA(hwnd, text, sizeof(text));
  return text;
}

// Catches what reaches the application's exception box.
struct ExceptionBoxCatcher {
  std::string message;
  int count = 0;
  ExceptionBoxCatcher() {
    // Hooks the application's exception box so each exception that reaches it is recorded; the
    // second argument is ignored.
    Application->ExceptionBox = [this](const AnsiString& text, const AnsiString&) {
      message = text.str();
      ++count;
    };
  }
  // Clearing the hook keeps later tests from writing into a catcher that is gone.
  ~ExceptionBoxCatcher() { Application->ExceptionBox = nullptr; }
};

// Form that records its events: how often it was created and shown, the keys it previews, and the
// last of three private messages, with an optional form to answer 710 to.
class TestForm : public TForm {
 public:
  // The default spec gives a caption and a 400 by 300 frame at 50,50; tests pass their own spec
  // for borderless or key-preview forms.
  explicit TestForm(const FormSpec& init = FormSpec().Caption("Test").Bounds(50, 50, 400, 300)) : TForm(init) {}
  int created = 0, shown = 0;
  bool allowClose = true;
  std::string keys;
  UINT lastMessage = 0;
  WPARAM lastW = 0;
  LPARAM lastL = 0;
  TForm* replyTo = nullptr;

 protected:
  void OnCreate() override { ++created; }
  void OnShow() override { ++shown; }
  // A test refuses a close by clearing allowClose.
  void OnCloseQuery(bool& canClose) override { canClose = allowClose; }
  // With KeyPreview on the form sees each character first; setting key to 0 keeps it from the
  // focused control.
  void OnKeyPress(char& key) override {
    keys += key;
    if (key == 26) key = 0;  // Ctrl+Z is taken here
  }
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override {
    // Only messages 710, 102400 and 0x7FFF are claimed; returning false leaves every other message
    // to the form's own handling.
    if (msg != 710 && msg != 102400 && msg != 0x7FFF) return false;
    lastMessage = msg;
    lastW = w;
    lastL = l;
    // Answers 710 by sending 102400 to replyTo with w + 1, so a w of 2 comes back as 3.
    if (msg == 710 && replyTo) SendMessageA(replyTo->Handle(), 102400, w + 1, 0);
    // This result is what SendMessageA hands back to the sender, checked as 1234.
    result = 1234;
    return true;
  }
};

TEST(WindowLayer, ControlsAreCreatedChangedAndReadBack) {
  TestForm form;
  // Bounds of 0 by 0 leave the label to be sized from its caption, which the width checks below
  // rely on.
  auto* label = new TLabel(&form, ControlSpec().Bounds(8, 8, 0, 0).Caption("Code").Font(clWhite).Color(clBlack).Bold());
  auto* text = new TStaticText(&form, ControlSpec().Bounds(8, 30, 80, 16).Caption("Bit Rate"));
  auto* shape = new TShape(&form, ControlSpec().Bounds(100, 8, 16, 16).Color(clLime).Hint("PRN Correlator Locked"), stCircle);
  auto* panel = new TPanel(&form, ControlSpec().Bounds(8, 60, 100, 40).Caption("Re Load").Color(clNavy));
  auto* button = new TButton(&form, ControlSpec().Bounds(120, 60, 100, 24).Caption("Sniff The PCI Bus").Bold());
  auto* edit = new TEdit(&form, ControlSpec().Bounds(120, 90, 100, 20));

  ASSERT_NE(nullptr, label->Handle());
  EXPECT_EQ("Code", WindowText(label->Handle()));
  int narrow = label->Width();
  EXPECT_GT(narrow, 0);  // sized to its text
  label->SetCaption("Input Impedence");
  EXPECT_EQ("Input Impedence", WindowText(label->Handle()));
  EXPECT_GT(label->Width(), narrow);
  // The label carries its own font colour from the spec, so the effective colour is that white.
  EXPECT_EQ(clWhite, label->EffectiveFontColor());
  EXPECT_TRUE(label->Bold());
  label->SetFontColor(clYellow);
  EXPECT_EQ(clYellow, label->FontColor());

  EXPECT_EQ("Bit Rate", WindowText(text->Handle()));
  // Unlike the label, a static text keeps the width it was given.
  EXPECT_EQ(80, text->Width());

  EXPECT_EQ(clLime, shape->BrushColor());
  shape->SetBrushColor(clYellow);
  EXPECT_EQ(clYellow, shape->BrushColor());
  EXPECT_EQ(stCircle, shape->Shape());
  EXPECT_EQ(AnsiString("PRN Correlator Locked"), shape->Hint());

  EXPECT_EQ("Re Load", WindowText(panel->Handle()));
  EXPECT_EQ(clNavy, panel->Color());
  // A label on the panel without its own colour shows the panel's.
  auto* onPanel = new TLabel(panel, ControlSpec().Bounds(2, 2, 30, 12).Caption("x"));
  EXPECT_EQ(clNavy, onPanel->EffectiveColor());
  // The nested label's window is parented to the panel's window, not the form's.
  EXPECT_EQ(panel->Handle(), GetParent(onPanel->Handle()));

  EXPECT_EQ("Sniff The PCI Bus", WindowText(button->Handle()));
  edit->SetText("1500");
  EXPECT_EQ(AnsiString("1500"), edit->Text());

  label->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(label->Handle()));
  form.SetCaption("VIEW LOG FILE : x");
  EXPECT_EQ("VIEW LOG FILE : x", WindowText(form.Handle()));
  // Six direct children: label, static text, shape, panel, button and edit; the label on the panel
  // counts toward the panel.
  EXPECT_EQ(6, form.ControlCount());
}

TEST(WindowLayer, ClicksReachTheirHandlers) {
  TestForm form;
  form.Show();
  auto* label = new TLabel(&form, ControlSpec().Bounds(8, 8, 60, 16).Caption("Code"));
  auto* panel = new TPanel(&form, ControlSpec().Bounds(8, 40, 60, 20).Caption("Re Load"));
  auto* button = new TButton(&form, ControlSpec().Bounds(8, 70, 60, 20).Caption("Go"));
  int labelClicks = 0, panelClicks = 0, buttonClicks = 0;
  TObject* sender = nullptr;
  label->OnClick = [&](TObject* s) { ++labelClicks; sender = s; };
  panel->OnClick = [&](TObject*) { ++panelClicks; };
  button->OnClick = [&](TObject*) { ++buttonClicks; };

  // A click is a press and a release inside the same control; sent directly, both reach the window
  // procedure without the queue.
  SendMessageA(label->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(label->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Released outside the control: no click.
  SendMessageA(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // 500 lies beyond the panel's 60-pixel width, so this release is outside and must not count.
  SendMessageA(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  // BM_CLICK simulates a press and release on the button itself.
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(1, labelClicks);
  EXPECT_EQ(label, sender);
  EXPECT_EQ(1, panelClicks);
  EXPECT_EQ(1, buttonClicks);
}

TEST(WindowLayer, CheckBoxSetFromCodeRunsNoClick) {
  TestForm form;
  auto* box = new TCheckBox(&form, ControlSpec().Bounds(8, 8, 200, 20).Caption("Enhanced Aquision Mode"));
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  // SetChecked changes state without going through a click, so OnClick stays silent.
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());
  // The window's own check state agrees with the wrapper's.
  EXPECT_EQ(BST_CHECKED, SendMessageA(box->Handle(), BM_GETCHECK, 0, 0));
  box->SetChecked(false);
  EXPECT_EQ(0, clicks);

  // The operator's click toggles the box and then runs the handler, which
  // already sees the new state.
  bool seen = false;
  box->OnClick = [&](TObject*) { ++clicks; seen = box->Checked(); };
  SendMessageA(box->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(1, clicks);
  EXPECT_TRUE(seen);
  EXPECT_EQ(BST_CHECKED, SendMessageA(box->Handle(), BM_GETCHECK, 0, 0));
}

TEST(WindowLayer, MemoHoldsLargeTextsAndLines) {
  TestForm form;
  // alClient fills the form's client area, so the memo's size equals the form's client size.
  auto* memo = new TMemo(&form, ControlSpec().Align(alClient));
  EXPECT_EQ(form.ClientWidth(), memo->Width());
  EXPECT_EQ(form.ClientHeight(), memo->Height());
  LONG style = GetWindowLongA(memo->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);

  // Far beyond the 32K default of an edit control.
  std::string big;
  // Each line is a few dozen bytes, so the loop adds several thousand lines until the text passes
  // 300,000.
  for (int i = 0; big.size() < 300000; ++i) big += "000000  349:01:00:12.345678  line " + std::to_string(i) + "\n";
  memo->SetText(big);
  AnsiString back = memo->Text();
  // The memo hands back CR LF line ends, so the input is converted with WithCrLf before comparing;
  // lengths first, for a short message on failure.
  EXPECT_EQ(WithCrLf(big).Length(), back.Length());
  EXPECT_EQ(WithCrLf(big), back);

  memo->Clear();
  EXPECT_TRUE(memo->Text().IsEmpty());
  // An empty line added to an empty memo still counts as a line.
  memo->Add("");
  memo->Add("            Press the 'Sniff The PCI Bus' button.");
  // The embedded newline splits into two lines, so three Add calls give four lines.
  memo->Add("a\nb");
  auto lines = memo->Lines();
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(AnsiString(""), lines[0]);
  EXPECT_EQ(AnsiString("            Press the 'Sniff The PCI Bus' button."), lines[1]);
  EXPECT_EQ(AnsiString("a"), lines[2]);
  EXPECT_EQ(AnsiString("b"), lines[3]);
}

TEST(WindowLayer, PageControlTabsAndChangeEvent) {
  TestForm form;
  form.Show();
  auto* pages = new TPageControl(&form, ControlSpec().Bounds(0, 0, 380, 250).Align(alTop));
  // Sheets become tabs in creation order, and the first one becomes the active page.
  auto* setup = new TTabSheet(pages, "Setup");
  auto* la1 = new TTabSheet(pages, "Link Analysis 1");
  auto* la2 = new TTabSheet(pages, "Link Analysis 2");
  auto* irig = new TTabSheet(pages, "Irig");
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };

  EXPECT_EQ(setup, pages->ActivePage());
  EXPECT_EQ(4, TabCtrl_GetItemCount(pages->Handle()));
  EXPECT_TRUE(IsWindowVisible(setup->Handle()));
  EXPECT_FALSE(IsWindowVisible(irig->Handle()));

  pages->SetActivePage(irig);
  EXPECT_EQ(0, changes);  // from code: no event
  EXPECT_TRUE(IsWindowVisible(irig->Handle()));
  EXPECT_FALSE(IsWindowVisible(setup->Handle()));

  la2->SetTabVisible(false);  // a single-channel card
  EXPECT_EQ(3, TabCtrl_GetItemCount(pages->Handle()));
  // Hiding a tab removes it from the tab control, so the selection index drops from 3 to 2 while
  // the active page stays Irig.
  EXPECT_EQ(2, TabCtrl_GetCurSel(pages->Handle()));  // Irig is now the third tab

  // The operator clicks the second tab.
  RECT tab;
  // The centre of tab 1's rectangle is where a click lands on the second visible tab, Link
  // Analysis 1.
  TabCtrl_GetItemRect(pages->Handle(), 1, &tab);
  LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageA(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(pages->Handle(), WM_LBUTTONUP, 0, at);
  // Only the operator's click fires OnChange, once.
  EXPECT_EQ(1, changes);
  EXPECT_EQ(la1, pages->ActivePage());
  EXPECT_TRUE(IsWindowVisible(la1->Handle()));
}

TEST(WindowLayer, FormDockedInAPanel) {
  TestForm host;
  host.Show();
  auto* hostPanel = new TPanel(&host, ControlSpec().Bounds(10, 10, 300, 200));
  // A borderless form with no parent yet; DockInto makes its window a child of the panel's.
  auto* docked = new TestForm(FormSpec().Border(bsNone).StayOnTop().KeyPreview());
  auto* inside = new TLabel(docked, ControlSpec().Bounds(4, 4, 40, 14).Caption("IRIG"));
  docked->DockInto(hostPanel);
  // alClient makes it fill the panel's client area from 0,0, as checked below.
  docked->SetAlign(alClient);
  docked->Show();
  EXPECT_EQ(hostPanel->Handle(), GetParent(docked->Handle()));
  EXPECT_TRUE(GetWindowLongA(docked->Handle(), GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(0, docked->Left());
  EXPECT_EQ(0, docked->Top());
  EXPECT_EQ(hostPanel->ClientWidth(), docked->Width());
  EXPECT_EQ(hostPanel->ClientHeight(), docked->Height());
  EXPECT_TRUE(IsWindowVisible(inside->Handle()));

  // The host follows its panel's size.
  hostPanel->SetBounds(10, 10, 250, 150);
  EXPECT_EQ(hostPanel->ClientWidth(), docked->Width());

  // The card window frees its panels itself; the host panel lives on.
  delete docked;
  // With the docked form gone, the panel holds no controls.
  EXPECT_EQ(0, hostPanel->ControlCount());
  EXPECT_TRUE(IsWindow(hostPanel->Handle()));
}

TEST(WindowLayer, DockedFormFreedAfterItsHost) {
  auto* host = new TestForm();
  auto* hostPanel = new TPanel(host, ControlSpec().Bounds(0, 0, 100, 100));
  auto* docked = new TestForm(FormSpec().Border(bsNone));
  docked->DockInto(hostPanel);
  HWND dockedWindow = docked->Handle();
  delete host;  // takes the docked window along, not the object
  EXPECT_FALSE(IsWindow(dockedWindow));
  // The object outlives its window and reports a null handle; deleting it afterwards is still
  // allowed.
  EXPECT_EQ(nullptr, docked->Handle());
  delete docked;
}

TEST(WindowLayer, TimerTicksUntilStopped) {
  // A 10 ms timer that ticks without any form, served by the pump alone.
  TTimer timer(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  int stoppedAt = ticks;
  // Wait several intervals and serve the queue once; a tick still firing would show here.
  Sleep(50);
  Application->ProcessMessages();
  EXPECT_EQ(stoppedAt, ticks);
}

TEST(WindowLayer, ExceptionsStopAtTimersAndWindowProcedures) {
  ExceptionBoxCatcher box;
  {
    TTimer timer(10);
    timer.OnTimer = [&](TObject* sender) {
      // Disabling the timer first keeps it from throwing again on every tick while the pump waits
      // for the box.
      static_cast<TTimer*>(sender)->SetEnabled(false);
      throw std::runtime_error("tick failed");
    };
    ASSERT_TRUE(PumpUntil([&] { return box.count > 0; }));
    EXPECT_EQ("tick failed", box.message);
  }
  TestForm form;
  auto* label = new TLabel(&form, ControlSpec().Bounds(0, 0, 30, 12).Caption("x"));
  label->OnClick = [](TObject*) { throw std::runtime_error("click failed"); };
  SendMessageA(label->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  SendMessageA(label->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  // The click's exception is caught at the window procedure and counted after the timer's, making
  // two.
  EXPECT_EQ(2, box.count);
  EXPECT_EQ("click failed", box.message);
}

TEST(WindowLayer, MessagesBetweenFormsRoundTrip) {
  TestForm panelForm, cardWindow;
  cardWindow.replyTo = &panelForm;
  // 710 lies in a system range, 102400 above 0xFFFF; both are sent within
  // the one thread.
  LRESULT result = SendMessageA(cardWindow.Handle(), 710, 2, 1);
  EXPECT_EQ(1234, result);
  EXPECT_EQ(710u, cardWindow.lastMessage);
  EXPECT_EQ(2u, cardWindow.lastW);
  EXPECT_EQ(1, cardWindow.lastL);
  EXPECT_EQ(102400u, panelForm.lastMessage);
  EXPECT_EQ(3u, panelForm.lastW);

  // A posted private message arrives through the loop.
  PostMessageA(panelForm.Handle(), 0x7FFF, 0, 0);
  // Posted rather than sent, it only arrives when the pump dispatches it.
  EXPECT_TRUE(PumpUntil([&] { return panelForm.lastMessage == 0x7FFFu; }));
}

TEST(WindowLayer, FormEventsCreateShowCloseQuery) {
  // CreateForm runs OnCreate once.
  std::unique_ptr<TestForm> form = CreateForm<TestForm>();
  EXPECT_EQ(1, form->created);
  // A second DoCreate does not run OnCreate again: the count stays 1.
  form->DoCreate();
  EXPECT_EQ(1, form->created);
  EXPECT_EQ(0, form->shown);
  form->Show();
  EXPECT_EQ(1, form->shown);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));

  form->allowClose = false;
  // OnCloseQuery refuses, so the window stays visible.
  form->Close();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  form->allowClose = true;
  form->Close();
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsWindow(form->Handle()));  // hidden, freed by its owner
  // Showing again runs OnShow again.
  form->Show();
  EXPECT_EQ(2, form->shown);
}

// A close that comes while OnCloseQuery runs (a box it shows serves the
// messages) is dropped: the first close decides, and is not entered twice.
TEST(WindowLayer, ACloseWhileTheCloseQueryRunsIsDropped) {
  class AskingForm : public TForm {
   public:
    AskingForm() : TForm(FormSpec().Caption("Asking").Bounds(50, 50, 200, 100)) {}
    int queries = 0;
    bool shownAfterSecondClose = false;

   protected:
    void OnCloseQuery(bool& canClose) override {
      if (++queries == 1) {
        // A nested close sent from within the query, while the first close is still deciding.
        SendMessageA(Handle(), WM_CLOSE, 0, 0);
        // Still visible here, so the nested close hid nothing.
        shownAfterSecondClose = IsWindowVisible(Handle());
      }
      canClose = true;
    }
  };
  AskingForm form;
  form.Show();
  form.Close();
  // The nested close asked no second query.
  EXPECT_EQ(1, form.queries);
  EXPECT_TRUE(form.shownAfterSecondClose);
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  form.Show();
  form.Close();  // a later close is asked again
  EXPECT_EQ(2, form.queries);
}

TEST(WindowLayer, KeyPreviewLetsTheFormTakeKeysFirst) {
  TestForm form(FormSpec().KeyPreview().Bounds(0, 0, 200, 100));
  auto* edit = new TEdit(&form, ControlSpec().Bounds(0, 0, 100, 20));
  form.Show();
  for (char key : {'a', char(26)}) {
    // A WM_CHAR aimed at the edit goes through the application's dispatch, where key preview
    // happens.
    MSG msg = {edit->Handle(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 0, 0, {0, 0}};
    Application->HandleMessage(msg);
  }
  // Ctrl+Z (26) is previewed and cleared, so only 'a' reaches the edit.
  EXPECT_EQ(std::string("a\x1a"), form.keys);
  EXPECT_EQ(AnsiString("a"), edit->Text());  // Ctrl+Z never reached the edit

  // Without KeyPreview the form sees no keys and the edit gets them all.
  TestForm plain(FormSpec().Bounds(0, 0, 200, 100));
  auto* edit2 = new TEdit(&plain, ControlSpec().Bounds(0, 0, 100, 20));
  MSG msg = {edit2->Handle(), WM_CHAR, 'b', 0, 0, {0, 0}};
  Application->HandleMessage(msg);
  EXPECT_EQ("", plain.keys);
  EXPECT_EQ(AnsiString("b"), edit2->Text());
}

TEST(WindowLayer, SameValueDoesNotRepaint) {
  TestForm form;
  form.Show();
  auto* label = new TLabel(&form, ControlSpec().Bounds(0, 0, 60, 14).Caption("0"));
  auto* shape = new TShape(&form, ControlSpec().Bounds(0, 20, 10, 10).Color(clLime));
  // Paint everything, then validate both controls so any later invalidation shows in
  // GetUpdateRect.
  UpdateWindow(form.Handle());
  ValidateRect(label->Handle(), nullptr);
  ValidateRect(shape->Handle(), nullptr);

  // Setting the values they already hold must leave both windows valid.
  label->SetCaption("0");
  label->SetFontColor(label->FontColor());
  shape->SetBrushColor(clLime);
  EXPECT_FALSE(GetUpdateRect(label->Handle(), nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(shape->Handle(), nullptr, FALSE));

  label->SetCaption("1");
  shape->SetBrushColor(clYellow);
  EXPECT_TRUE(GetUpdateRect(label->Handle(), nullptr, FALSE));
  EXPECT_TRUE(GetUpdateRect(shape->Handle(), nullptr, FALSE));

  // A new form colour repaints what shows it, down to labels on panels.
  auto* panel = new TPanel(&form, ControlSpec().Bounds(0, 40, 60, 30));
  auto* onPanel = new TLabel(panel, ControlSpec().Bounds(2, 2, 30, 12).Caption("x"));
  UpdateWindow(form.Handle());
  ValidateRect(onPanel->Handle(), nullptr);
  // The same colour again: nothing is invalidated.
  form.SetColor(form.Color());
  EXPECT_FALSE(GetUpdateRect(onPanel->Handle(), nullptr, FALSE));
  // A new colour reaches the label two levels down, which shows the panel's inherited colour.
  form.SetColor(0x663301);
  EXPECT_TRUE(GetUpdateRect(onPanel->Handle(), nullptr, FALSE));
  EXPECT_EQ(0x663301u, onPanel->EffectiveColor());
}

// A shape's outline follows its size: after a resize the whole shape is
// due for painting, not only the part the new size uncovers.
TEST(WindowLayer, AResizedShapeIsRepaintedWhole) {
  TestForm form;
  form.Show();
  auto* shape = new TShape(&form, ControlSpec().Bounds(10, 100, 14, 20));
  struct Size {
    int top, height;
  } sizes[] = {{40, 80}, {90, 30}};
  for (const Size& size : sizes) {
    // Paint all that is pending first, so the only update region left is what SetBounds causes.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    shape->SetBounds(10, size.top, 14, size.height);
    HRGN due = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(shape->Handle(), due, FALSE);
    // The whole client area of the shape at its new size: 14 wide by the new height.
    HRGN whole = CreateRectRgn(0, 0, 14, size.height);
    EXPECT_TRUE(EqualRgn(due, whole)) << size.top << " " << size.height;
    DeleteObject(due);
    DeleteObject(whole);
  }
}

TEST(WindowLayer, MainMenuItemsAndCommands) {
  TestForm form;
  TMainMenu menu;
  auto* file = new TMenuItem(&menu);
  file->SetCaption("File");
  // Top-level items go on the bar in order, File then Setup, so Setup's submenu is at index 1.
  menu.Items()->Add(file);
  auto* setup = new TMenuItem(&menu);
  setup->SetCaption("Setup");
  menu.Items()->Add(setup);
  TMenuItem* cards[4];
  int opened = -1;
  for (int i = 0; i < 4; ++i) {
    cards[i] = new TMenuItem(&menu);
    cards[i]->SetCaption(AnsiString("Card ") + AnsiString(i + 1));
    // Each card's lambda holds its index by value, so card i reports i.
    cards[i]->OnClick = [&opened, i](TObject*) { opened = i; };
    setup->Add(cards[i]);
  }
  form.SetMenu(&menu);
  HMENU bar = GetMenu(form.Handle());
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(2, GetMenuItemCount(bar));
  EXPECT_EQ(4, GetMenuItemCount(GetSubMenu(bar, 1)));

  cards[2]->SetVisible(false);
  cards[3]->SetVisible(false);
  // Hidden items are left out of the built menu, so the bar is read again: 4 cards minus 2 hidden
  // leaves 2.
  bar = GetMenu(form.Handle());
  EXPECT_EQ(2, GetMenuItemCount(GetSubMenu(bar, 1)));

  // A WM_COMMAND carrying an item's command id runs that item's OnClick.
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(cards[1]->Command(), 0), 0);
  EXPECT_EQ(1, opened);
  opened = -1;
  SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(cards[3]->Command(), 0), 0);
  EXPECT_EQ(-1, opened);  // a hidden item cannot be chosen
  // The menu is declared after the form and so is destroyed first; it is detached from the form
  // beforehand.
  form.SetMenu(nullptr);
}

TEST(WindowLayer, PopupItemClickCarriesItsTag) {
  TestForm form;
  form.Show();
  // The form is brought to the foreground so the posted keys reach the open menu.
  SetForegroundWindow(form.Handle());
  TPopupMenu popup;
  int chosenTag = -1;
  TObject* chosen = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* item = new TMenuItem(&popup);
    item->SetCaption(AnsiString("Item ") + AnsiString(i));
    item->SetTag(10 + i);
    item->OnClick = [&](TObject* sender) {
      chosen = sender;
      // AsMenuItem turns the sender back into the item so its tag can be read.
      chosenTag = AsMenuItem(sender)->Tag();
    };
    popup.Items()->Add(item);
  }
  // The operator moves down twice and presses Enter in the open menu.
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageA(form.Handle(), WM_KEYDOWN, key, 0);
  // Popup blocks in the menu's own loop, which reads the keys posted beforehand: the first Down
  // selects item 0, the second item 1, whose tag is 10 + 1 = 11.
  popup.Popup(100, 100, form.Handle());
  EXPECT_EQ(11, chosenTag);
  EXPECT_EQ(popup.Items()->Items(1), chosen);
}

TEST(WindowLayer, MenuItemNamesFollowTheIdentifierRule) {
  TPopupMenu popup;
  auto* a = new TMenuItem(&popup);
  popup.Items()->Add(a);
  // Letters, digits and underscores, not starting with a digit, and not yet used in this menu.
  EXPECT_TRUE(a->SetName("SubMenuLoopBandwidth0_Single"));
  auto* b = new TMenuItem(&popup);
  popup.Items()->Add(b);
  EXPECT_FALSE(b->SetName("submenuloopbandwidth0_single"));  // taken, in any case
  // Starts with a digit and holds a dot.
  EXPECT_FALSE(b->SetName("0.01_Single"));
  // Holds a space.
  EXPECT_FALSE(b->SetName("Diff Input_Single"));
  // Each refused SetName leaves the name empty.
  EXPECT_EQ(AnsiString(""), b->Name());
  popup.Items()->Clear();
  EXPECT_EQ(0, popup.Items()->Count());
}

class Worker : public TThread {
 public:
  // Created suspended; each test resumes it.
  explicit Worker(TLabel* label) : TThread(true), label_(label) {}
  std::atomic<int> done{0};

 protected:
  void Execute() override {
    // Each caption change runs on the main thread through Synchronize; the last one leaves "4".
    for (int i = 0; i < 5; ++i) Synchronize([this, i] { label_->SetCaption(AnsiString(i)); });
    done = 1;
  }

 private:
  TLabel* label_;
};

TEST(WindowLayer, SynchronizeWhileTheMainThreadJoins) {
  TestForm form;
  auto* label = new TLabel(&form, ControlSpec().Bounds(0, 0, 40, 14).Caption("-"));
  Worker worker(label);
  worker.Resume();
  worker.WaitFor();  // would deadlock if the join did not serve the calls
  EXPECT_EQ(1, worker.done.load());
  EXPECT_EQ(AnsiString("4"), label->Caption());
}

TEST(WindowLayer, SynchronizeWakesTheMessageLoop) {
  TestForm form;
  auto* label = new TLabel(&form, ControlSpec().Bounds(0, 0, 40, 14).Caption("-"));
  Worker worker(label);
  worker.Resume();
  // Only the loop runs here: the wake message brings each call in.
  EXPECT_TRUE(PumpUntil([&] { return worker.done.load() == 1; }));
  EXPECT_EQ(AnsiString("4"), label->Caption());
  worker.WaitFor();
}

TEST(WindowLayer, HintTimingReachesTooltips) {
  TestForm form;
  auto* shape = new TShape(&form, ControlSpec().Bounds(0, 0, 10, 10).Hint("Quality"));
  // The form keeps one tooltip window for its controls' hints.
  HWND tip = form.HintWindow();
  ASSERT_NE(nullptr, tip);
  // The shape's hint registered one tool.
  EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  int pause = Application->HintPause(), hide = Application->HintHidePause();
  // Setting the application's timing updates the tooltip's delays at once.
  Application->SetHintPause(200);
  Application->SetHintHidePause(4000);
  EXPECT_EQ(200, SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
  EXPECT_EQ(4000, SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
  shape->SetHint("Definite 0s 40%");
  // Changing a hint replaces the tool rather than adding one.
  EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  char text[80] = "";
  TTTOOLINFOA info = {};
  info.cbSize = sizeof(info);
  info.hwnd = form.Handle();
  // Each tool is keyed by the form's window and the control's window.
  info.uId = reinterpret_cast<UINT_PTR>(shape->Handle());
  info.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ("Definite 0s 40%", text);
  // An empty hint removes the tool.
  shape->SetHint("");
  EXPECT_EQ(0, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  // Restore the timing so later tests see what they saw before.
  Application->SetHintPause(pause);
  Application->SetHintHidePause(hide);
}

// The input dialog of this thread only: other programs on the same display
// may show one of their own meanwhile.
BOOL CALLBACK KeepInputDialog(HWND hwnd, LPARAM result) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof(name));
  // Returning TRUE goes on with the enumeration; only a window of the input dialog's class stops
  // it and is kept.
  if (lstrcmpiA(name, kInputDialogClass) != 0) return TRUE;
  *reinterpret_cast<HWND*>(result) = hwnd;
  return FALSE;
}

HWND FindOwnInputDialog() {
  HWND found = nullptr;
  // Enumerates only this thread's top-level windows.
  EnumThreadWindows(GetCurrentThreadId(), KeepInputDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Answers the real input dialog from a timer inside its modal loop.
struct DialogAnswer {
  static std::string text;
  static bool confirm;
  static void CALLBACK Answer(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindOwnInputDialog();
    // The timer may fire before the dialog exists; it then stays set and tries again at the next
    // tick.
    if (!dialog) return;
    // Killed once the dialog is found, so each SetTimer answers exactly one dialog.
    KillTimer(nullptr, id);
    // Only a confirmation writes the text; a cancel leaves the edit as it was.
    if (confirm) SetDlgItemTextA(dialog, kInputDialogEditId, text.c_str());
    PostMessageA(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  }
};
std::string DialogAnswer::text;
bool DialogAnswer::confirm;

// Sets up one answer for the next input dialog this thread opens.
void DialogAnswerFromTimer(const char* text, bool confirm) {
  DialogAnswer::text = text;
  DialogAnswer::confirm = confirm;
  // A thread timer with no window; its callback runs inside whatever loop dispatches messages,
  // including the dialog's modal one.
  SetTimer(nullptr, 0, 20, DialogAnswer::Answer);
}

TEST(WindowLayer, InputBoxAndQueryThroughTheRealDialog) {
  TestForm form;
  form.Show();
  DialogAnswer::text = "0x10";
  DialogAnswer::confirm = true;
  SetTimer(nullptr, 0, 20, DialogAnswer::Answer);
  // On OK, InputBox returns the typed text.
  EXPECT_EQ(AnsiString("0x10"), InputBox("Input Range 1 - 32", "Enter the User Pattern Length", "8"));
  // The owner is enabled again once the dialog has closed.
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));

  DialogAnswer::confirm = false;
  SetTimer(nullptr, 0, 20, DialogAnswer::Answer);
  // On Cancel, InputBox returns the default, "8".
  EXPECT_EQ(AnsiString("8"), InputBox("Input Range 1 - 32", "Enter the User Pattern Length", "8"));

  AnsiString value = "00000000";
  // confirm is still false, so this query is cancelled too.
  SetTimer(nullptr, 0, 20, DialogAnswer::Answer);
  // A cancelled InputQuery returns false and leaves value untouched.
  EXPECT_FALSE(InputQuery("Input Pattern", "Enter the FSP pattern in HEX", value));
  EXPECT_EQ(AnsiString("00000000"), value);
  // No dialog of this thread is left open.
  EXPECT_EQ(nullptr, FindOwnInputDialog());
}

TEST(WindowLayer, TableControlsGetStableIds) {
  TestForm form;
  auto* panel = new TPanel(&form, ControlSpec().Bounds(0, 0, 200, 100));
  auto* onPanel = new TLabel(panel, ControlSpec().Bounds(2, 2, 30, 12).Caption("Code"));
  auto* check = new TCheckBox(&form, ControlSpec().Bounds(0, 110, 100, 20).Caption("Invert"));
  auto* named = new TButton(&form, ControlSpec().Bounds(0, 140, 100, 20).Caption("Re Load").Id(42));
  auto* host = new TPanel(&form, ControlSpec().Bounds(0, 170, 100, 40));
  // The ids follow the table: the first child of each parent from 1000.
  EXPECT_EQ(panel->Handle(), GetDlgItem(form.Handle(), kFirstAutoControlId));
  EXPECT_EQ(onPanel->Handle(), GetDlgItem(panel->Handle(), kFirstAutoControlId));
  EXPECT_EQ(check->Handle(), GetDlgItem(form.Handle(), kFirstAutoControlId + 1));
  EXPECT_EQ(named->Handle(), GetDlgItem(form.Handle(), 42));
  // An explicit id is kept as given.
  EXPECT_EQ(42, named->Id());
  EXPECT_EQ(kFirstAutoControlId + 2, host->Id());  // an explicit id takes none of the sequence
  TestForm docked(FormSpec().Border(bsNone));
  docked.DockInto(host);
  // The docked form is numbered among the host panel's children, starting again at
  // kFirstAutoControlId.
  EXPECT_EQ(docked.Handle(), GetDlgItem(host->Handle(), kFirstAutoControlId));
  // ControlOfWindow maps a window back to its control, also for one nested in a panel.
  EXPECT_EQ(check, ControlOfWindow(check->Handle()));
  EXPECT_EQ(onPanel, ControlOfWindow(onPanel->Handle()));
}

// Creation that fails through the seam, for one window class.
struct FailingCreation {
  static std::string failClass;
  static std::vector<std::string> lines;
  // Matches the creation hook's signature; only the chosen class fails, with out-of-memory set as
  // the last error.
  static HWND Create(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (className == failClass) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return CreateWindowExA(exStyle, className, text, style, x, y, w, h, parent, menu, instance, param);
  }
  // The hook in effect before, put back on destruction.
  CreateWindowCall saved = CreateLayerWindow;
  explicit FailingCreation(const char* windowClass) {
    failClass = windowClass;
    lines.clear();
    CreateLayerWindow = Create;
    // Collects each log line so the test can check what was reported.
    LayerLogSink = [](const char* line) { lines.push_back(line); };
  }
  ~FailingCreation() {
    CreateLayerWindow = saved;
    LayerLogSink = nullptr;
  }
};
std::string FailingCreation::failClass;
std::vector<std::string> FailingCreation::lines;

TEST(WindowLayer, AFailedCreationIsLoggedAtItsTableLineAndThrows) {
  TestForm form;
  int before = form.ControlCount();
  {
    FailingCreation failing("BUTTON");
    // The line the TButton is made on, which the log line must name.
    int line = __LINE__ + 1;
    EXPECT_THROW(new TButton(&form, ControlSpec().Bounds(0, 0, 80, 20).Caption("Go").Name("ButtonGo")), EWindowError);
    ASSERT_EQ(1u, FailingCreation::lines.size());
    // Error 8 is the ERROR_NOT_ENOUGH_MEMORY that Create sets.
    EXPECT_EQ("WindowTest.cpp(" + std::to_string(line) +
                  "): TButton \"ButtonGo\" could not be created (window class BUTTON, error 8)",
              FailingCreation::lines[0]);
  }
  EXPECT_EQ(before, form.ControlCount());  // nothing half-made stays on the form

  // A form's own window: the form is not made and not counted.
  int forms = Application->FormCount();
  {
    // Fails the window class a form's own window is made with, so only the form's creation fails.
    FailingCreation failing("TqControl");
    EXPECT_THROW(CreateForm<TestForm>(), EWindowError);
    EXPECT_EQ(1u, FailingCreation::lines.size());
  }
  EXPECT_EQ(forms, Application->FormCount());
}

// Counts its own end, so a test sees when it was freed.
class CountedForm : public TestForm {
 public:
  // Uses TestForm's default spec.
  explicit CountedForm(int* freed) : freed_(freed) {}
  ~CountedForm() override { ++*freed_; }

 private:
  int* freed_;
};

TEST(WindowLayer, AFormClosedAndFreedFromItsOwnClick) {
  int freed = 0;
  auto* form = new CountedForm(&freed);
  form->Show();
  auto* button = new TButton(form, ControlSpec().Bounds(8, 8, 80, 24).Caption("Close"));
  button->OnClick = [form](TObject* sender) {
    // Release hides the form at once and leaves its deletion to a later loop pass, so freed is
    // still 0 right after the click.
    form->Release();
    // The handler goes on after the release: all of it is still there.
    static_cast<TButton*>(sender)->SetCaption("Closing");
  };
  HWND window = form->Handle();
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(0, freed);
  EXPECT_FALSE(IsWindowVisible(window));
  // The pump's pass deletes the form and runs its destructor.
  EXPECT_TRUE(PumpUntil([&] { return freed == 1; }));
  EXPECT_FALSE(IsWindow(window));
  // The application no longer lists the freed form.
  EXPECT_FALSE(Application->FormExists(form));

  // Freed by its holder before the loop's pass: the release is dropped.
  auto held = std::make_unique<CountedForm>(&freed);
  held->Release();
  held.reset();
  EXPECT_EQ(2, freed);
  Application->ProcessMessages();
  EXPECT_EQ(2, freed);

  // A holder hands its form over.
  auto handed = std::make_unique<CountedForm>(&freed);
  // ReleaseForm takes the form out of the unique_ptr and releases it, so the holder is left empty
  // and the loop frees it.
  ReleaseForm(handed);
  EXPECT_EQ(nullptr, handed.get());
  EXPECT_TRUE(PumpUntil([&] { return freed == 3; }));
}

// A panel with its popup, as the set-up panels hold them.
class PanelWithPopup : public TestForm {
 public:
  // The item's click counts and records choice 1.
  explicit PanelWithPopup(int* clicks) {
    auto* item = new TMenuItem(&Popup);
    item->SetCaption("4-Level PAM");
    item->OnClick = [this, clicks](TObject*) {
      ++*clicks;
      choice = 1;
    };
    Popup.Items()->Add(item);
  }
  // A member of the form, so freeing the form frees the popup and its items.
  TPopupMenu Popup;
  int choice = 0;
};

PanelWithPopup* panelToFree = nullptr;
HWND keysTo = nullptr;

// Frees the form that owns the open popup, then presses Enter as if on its item.
void CALLBACK FreePanelAndPressEnter(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  delete panelToFree;
  panelToFree = nullptr;
  PostMessageA(keysTo, WM_KEYDOWN, VK_RETURN, 0);
}

void CALLBACK PressEnter(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostMessageA(keysTo, WM_KEYDOWN, VK_RETURN, 0);
}


TEST(WindowLayer, APopupWhoseOwnerIsFreedWhileItIsOpen) {
  // The menu is up over the main window; the panel that holds it goes (its
  // card window closed) and the operator then presses Enter on the item.
  TestForm mainWindow;
  mainWindow.Show();
  SetForegroundWindow(mainWindow.Handle());
  int clicks = 0;
  keysTo = mainWindow.Handle();
  {
    // The same keys with the panel kept choose the item.
    PanelWithPopup kept(&clicks);
    PostMessageA(keysTo, WM_KEYDOWN, VK_DOWN, 0);
    // Enter arrives 30 ms later from inside the menu's loop, after Down has selected the item.
    SetTimer(nullptr, 0, 30, PressEnter);
    kept.Popup.Popup(100, 100, mainWindow.Handle());
    EXPECT_EQ(1, clicks);
  }
  clicks = 0;
  panelToFree = new PanelWithPopup(&clicks);
  PostMessageA(keysTo, WM_KEYDOWN, VK_DOWN, 0);
  SetTimer(nullptr, 0, 30, FreePanelAndPressEnter);
  panelToFree->Popup.Popup(100, 100, mainWindow.Handle());  // returns without touching the freed menu
  EXPECT_EQ(nullptr, panelToFree);
  EXPECT_EQ(0, clicks);
  // Serve what remains queued so it does not reach the next test.
  Application->ProcessMessages();
}

TEST(WindowLayer, TabMovesAcrossThreeControlsEnterAndEscapePressButtons) {
  TestForm form(FormSpec().Bounds(0, 0, 300, 200));
  auto* first = new TEdit(&form, ControlSpec().Bounds(8, 8, 100, 20));
  auto* panel = new TPanel(&form, ControlSpec().Bounds(8, 40, 200, 40));
  auto* second = new TCheckBox(panel, ControlSpec().Bounds(4, 4, 100, 20).Caption("Invert"));
  auto* third = new TButton(&form, ControlSpec().Bounds(8, 90, 80, 24).Caption("Re Load"));
  form.Show();
  SetForegroundWindow(form.Handle());
  SetFocus(first->Handle());
  // Sends a key to whichever window has focus through the application's dispatch, where Tab, Enter
  // and Escape are handled.
  auto key = [](UINT vk) {
    MSG msg = {GetFocus(), WM_KEYDOWN, vk, 0, 0, {0, 0}};
    Application->HandleMessage(msg);
  };
  key(VK_TAB);
  EXPECT_EQ(second->Handle(), GetFocus());  // into the panel
  key(VK_TAB);
  EXPECT_EQ(third->Handle(), GetFocus());
  key(VK_TAB);
  EXPECT_EQ(first->Handle(), GetFocus());  // round again
  // Tab moved focus through the check box without toggling it.
  EXPECT_EQ(0, second->Checked() ? 1 : 0);

  // Enter presses the default button, Escape the cancel button; a focused
  // button takes Enter itself.
  std::string pressed;
  // Default binds Enter to this button, Cancel binds Escape to the next.
  auto* ok = new TButton(&form, ControlSpec().Bounds(100, 120, 60, 24).Caption("OK").Default());
  auto* cancel = new TButton(&form, ControlSpec().Bounds(170, 120, 60, 24).Caption("Cancel").Cancel());
  ok->OnClick = [&](TObject*) { pressed += "ok "; };
  cancel->OnClick = [&](TObject*) { pressed += "cancel "; };
  third->OnClick = [&](TObject*) { pressed += "reload "; };
  SetFocus(first->Handle());
  // Focus is in the edit, so Enter goes to the default button and Escape to the cancel button.
  key(VK_RETURN);
  key(VK_ESCAPE);
  SetFocus(third->Handle());
  key(VK_RETURN);
  EXPECT_EQ("ok cancel reload ", pressed);

  // Key preview still comes first: a form that takes Tab keeps the focus.
  class TabTaker : public TestForm {
   public:
    using TestForm::TestForm;

   protected:
    // Clearing Tab in the preview keeps it from moving focus.
    void OnKeyDown(WORD& k) override {
      if (k == VK_TAB) k = 0;
    }
  };
  TestForm host(FormSpec().Bounds(0, 0, 300, 200));
  auto* hostPanel = new TPanel(&host, ControlSpec().Bounds(0, 0, 300, 200));
  TabTaker docked(FormSpec().Border(bsNone).KeyPreview());
  auto* a = new TEdit(&docked, ControlSpec().Bounds(0, 0, 80, 20));
  new TEdit(&docked, ControlSpec().Bounds(0, 30, 80, 20));
  docked.DockInto(hostPanel);
  docked.Show();
  host.Show();
  SetForegroundWindow(host.Handle());
  SetFocus(a->Handle());
  // The docked form previews Tab on its host's behalf and takes it, so focus stays in the first
  // edit.
  key(VK_TAB);
  EXPECT_EQ(a->Handle(), GetFocus());
}

// What the modal form's test does inside the loop, from a timer.
std::vector<std::function<void()>> modalSteps;
void CALLBACK RunModalStep(HWND, UINT, UINT_PTR id, DWORD) {
  // Each timer runs one step and is killed; steps are taken in order from the front.
  KillTimer(nullptr, id);
  // A timer may fire after the steps are used up.
  if (modalSteps.empty()) return;
  // Copied out and erased before it runs, so a step may set modalSteps again.
  auto step = modalSteps.front();
  modalSteps.erase(modalSteps.begin());
  step();
}

class QueryForm : public TestForm {
 public:
  QueryForm() : TestForm(FormSpec().Caption("Recall Setup").Bounds(100, 100, 260, 120)) {
    Edit = new TEdit(this, ControlSpec().Bounds(8, 8, 200, 20));
    // A button with a ModalResult ends ShowModal with that value; Default and Cancel bind Enter
    // and Escape to OK and Cancel.
    Ok = new TButton(this, ControlSpec().Bounds(8, 40, 70, 24).Caption("OK").ModalResult(mrOk).Default());
    No = new TButton(this, ControlSpec().Bounds(86, 40, 70, 24).Caption("No").ModalResult(mrNo));
    Cancel = new TButton(this, ControlSpec().Bounds(164, 40, 70, 24).Caption("Cancel").ModalResult(mrCancel).Cancel());
  }
  TEdit* Edit;
  TButton *Ok, *No, *Cancel;
};

TEST(WindowLayer, ShowModalReturnsTheButtonPressed) {
  TestForm owner;
  owner.Show();
  QueryForm query;
  struct {
    const char* what;
    std::function<void()> act;
    int result;
  } cases[] = {
      {"OK clicked", [&] { PostMessageA(query.Ok->Handle(), BM_CLICK, 0, 0); }, mrOk},
      {"No clicked", [&] { PostMessageA(query.No->Handle(), BM_CLICK, 0, 0); }, mrNo},
      {"Enter in the edit", [&] { PostMessageA(query.Edit->Handle(), WM_KEYDOWN, VK_RETURN, 0); }, mrOk},
      {"Escape", [&] { PostMessageA(query.Edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }, mrCancel},
      {"closed", [&] { PostMessageA(query.Handle(), WM_CLOSE, 0, 0); }, mrCancel},
      {"set from code", [&] { query.SetModalResult(mrRetry); }, mrRetry},
  };
  for (const auto& c : cases) {
    bool ownerWasEnabled = true;
    modalSteps = {[&] {
                    // The step records whether the owner was disabled while the modal loop ran,
                    // then acts.
                    ownerWasEnabled = IsWindowEnabled(owner.Handle()) != 0;
                    SetFocus(query.Edit->Handle());
                    c.act();
                  }};
    // The timer fires inside ShowModal's loop, after the form is up.
    SetTimer(nullptr, 0, 20, RunModalStep);
    EXPECT_EQ(c.result, query.ShowModal()) << c.what;
    EXPECT_FALSE(ownerWasEnabled) << c.what;
    EXPECT_TRUE(IsWindowEnabled(owner.Handle())) << c.what;
    // After each case the form is hidden and the owner enabled again, ready for the next.
    EXPECT_FALSE(IsWindowVisible(query.Handle())) << c.what;
  }

  // A prompt from the modal form runs in the same loop, then the form's
  // loop goes on.
  DialogAnswerFromTimer("12", true);
  AnsiString answer;
  // The InputBox opens while ShowModal's loop runs; the dialog timer answers it with 12.
  query.Ok->OnClick = [&](TObject*) { answer = InputBox("Input Range 1 - 32", "Enter the User Pattern Length", "8"); };
  modalSteps = {[&] { PostMessageA(query.Ok->Handle(), BM_CLICK, 0, 0); }};
  SetTimer(nullptr, 0, 20, RunModalStep);
  EXPECT_EQ(mrOk, query.ShowModal());
  EXPECT_EQ(AnsiString("12"), answer);
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

// A modal form that frees itself from its own button.
TEST(WindowLayer, AModalFormReleasedFromItsOwnClickEndsItsLoop) {
  int freed = 0;
  auto* form = new CountedForm(&freed);
  auto* close = new TButton(form, ControlSpec().Bounds(8, 8, 80, 24).Caption("Done"));
  close->OnClick = [form](TObject*) { form->Release(); };
  modalSteps = {[close] { PostMessageA(close->Handle(), BM_CLICK, 0, 0); }};
  SetTimer(nullptr, 0, 20, RunModalStep);
  // Release ends the modal loop with mrCancel before the form is freed.
  EXPECT_EQ(mrCancel, form->ShowModal());
  // The deletion itself comes with a later loop pass.
  EXPECT_TRUE(PumpUntil([&] { return freed == 1; }));
}

class FailingWorker : public TThread {
 public:
  FailingWorker() : TThread(false) {}
  ~FailingWorker() override { WaitFor(); }

 protected:
  void Execute() override { throw std::runtime_error("Poll thread failed"); }
};

TEST(WindowLayer, AThreadWhoseExecuteThrowsReachesTheExceptionBox) {
  ExceptionBoxCatcher box;
  FailingWorker worker;  // started by the loop, shown by the loop
  EXPECT_TRUE(PumpUntil([&] { return box.count > 0; }));
  EXPECT_EQ("Poll thread failed", box.message);
  // The thread also keeps the message of the exception that ended it.
  EXPECT_EQ("Poll thread failed", worker.FatalExceptionText());
}

TEST(WindowLayer, FileDialogSeamSeesTheFields) {
  TOpenDialog dialog;
  dialog.FileName = "Sondrik";
  dialog.InitialDir = "C:\\TQ";
  dialog.DefaultExt = "LOG";
  dialog.Filter = "Log Files (*.LOG)|*.LOG";
  AnsiString seenFilter, seenDir;
  // The handler takes the place of the dialog, sees its fields and may change FileName.
  FileDialogHandler = [&](TOpenDialog& d) {
    seenFilter = d.Filter;
    seenDir = d.InitialDir;
    d.FileName = "C:\\TQ\\other.LOG";
    return true;
  };
  EXPECT_TRUE(dialog.Execute());
  // Cleared right after use so later tests do not run this handler.
  FileDialogHandler = nullptr;
  EXPECT_EQ(AnsiString("Log Files (*.LOG)|*.LOG"), seenFilter);
  EXPECT_EQ(AnsiString("C:\\TQ"), seenDir);
  EXPECT_EQ(AnsiString("C:\\TQ\\other.LOG"), dialog.FileName);
  // Each | becomes a zero and a second zero ends the list: 17 + 1 + 5 + 1 + 1 gives the 25 bytes
  // compared.
  EXPECT_EQ(std::string("Log Files (*.LOG)\0*.LOG\0\0", 25), CommonDialogFilter(dialog.Filter));
}

}  // namespace

#pragma once
// Forms and the application object: message loop, key preview, hint
// timing, and the box for an exception that nothing handled.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Controls.h"

class TMainMenu;

enum TBorderStyle { bsSizeable, bsSingle, bsToolWindow, bsNone };
enum TPosition { poDesigned, poDefault };

// Results of a modal form: ShowModal returns the one set by the button
// pressed (ControlSpec::ModalResult) or by SetModalResult; closing gives
// mrCancel.
constexpr int mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
              mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO;

struct FormSpec {
  FormSpec(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : sourceFile(file), sourceLine(line) {}

  AnsiString caption, fontName;
  int left = 0, top = 0, width = 400, height = 300;
  bool clientSize = false;  // width and height are those of the client area
  TColor color = clDefault, fontColor = clDefault;
  TBorderStyle border = bsSizeable;
  TPosition position = poDesigned;
  bool keyPreview = false, stayOnTop = false, systemMenuOnly = false;
  const char* sourceFile;
  int sourceLine;

  FormSpec& Caption(const AnsiString& text) { caption = text; return *this; }
  FormSpec& Bounds(int l, int t, int w, int h) { left = l; top = t; width = w; height = h; return *this; }
  FormSpec& Size(int w, int h) { width = w; height = h; clientSize = false; return *this; }
  FormSpec& ClientSize(int w, int h) { width = w; height = h; clientSize = true; return *this; }
  FormSpec& Color(TColor c) { color = c; return *this; }
  FormSpec& Font(const AnsiString& face, TColor c = clDefault) { fontName = face; fontColor = c; return *this; }
  FormSpec& Border(TBorderStyle b) { border = b; return *this; }
  FormSpec& Position(TPosition p) { position = p; return *this; }
  FormSpec& KeyPreview(bool on = true) { keyPreview = on; return *this; }
  FormSpec& StayOnTop(bool on = true) { stayOnTop = on; return *this; }
  FormSpec& SystemMenuOnly(bool on = true) { systemMenuOnly = on; return *this; }
};

class TForm : public TControl {
 public:
  explicit TForm(const FormSpec& init);
  ~TForm() override;
  const char* ClassName() const override { return "TForm"; }

  // Runs OnCreate; CreateForm calls it right after construction.
  void DoCreate();
  // As the close box: OnCloseQuery may refuse; the main form ends the run,
  // a modal form ends its ShowModal with mrCancel, any other form is hidden.
  // A close that comes while OnCloseQuery runs is dropped.
  void Close();
  // Hides the form now and frees it at the next pass of the message loop,
  // so that a form can close and free itself from its own event. The
  // application takes the form over: nobody else may free it after this
  // (for a form held in a unique_ptr, see ReleaseForm). Freeing it before
  // the loop's pass anyway is safe: the pending release is dropped.
  void Release();

  // Shows the form modally: the program's other windows are disabled until
  // a button with a modal result is pressed, SetModalResult is called or
  // the form is closed. Returns that result (mrCancel when closed).
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool TakesModalResult() const override { return true; }
  void ChooseModalResult(int result) override { SetModalResult(result); }
  void SetMenu(TMainMenu* menu);
  TMainMenu* Menu() const { return menu_; }
  // Docks the form into a host control: no border, a child of the host,
  // with the host's next control id.
  void DockInto(TControl* host);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  void SetStayOnTop(bool on);
  void SetClientSize(int width, int height);
  HWND HintWindow() override;

  // The key preview of the application loop: false when the form took the key.
  bool PreviewKey(UINT msg, WPARAM& key);

 protected:
  virtual void OnCreate() {}
  virtual void OnShow() {}
  virtual void OnCloseQuery(bool& canClose) {}
  virtual void OnKeyPress(char& key) {}
  virtual void OnKeyDown(WORD& key) {}
  // Window messages of the program's own (710, 102400, ...); true when handled.
  virtual bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void HandleDestroyed() override;

 private:
  void TrackPlacement();
  // Enter and Escape that no focused button took: the default or cancel
  // button of the form, if it has one.
  bool PressDialogButton(bool cancel);
  TMainMenu* menu_ = nullptr;
  HWND hintWindow_ = nullptr;
  bool keyPreview_;
  bool stayOnTop_;
  bool clientSize_;
  int clientWidth_, clientHeight_;
  bool created_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool closing_ = false;  // OnCloseQuery runs
};

// Makes a form and runs its OnCreate; the caller owns it:
//   auto form = CreateForm<TLorvaneMainForm>(commandLine);
//   Application->Run(form.get());
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
  form->DoCreate();
  return form;
}

// Hands a form over for a delayed release (TForm::Release): the holder lets
// go of it now, the application frees it at the loop's next pass.
template <class T>
void ReleaseForm(std::unique_ptr<T>& form) {
  if (form) form.release()->Release();
}

class TApplication {
 public:
  TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize();
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }
  TForm* MainForm() const { return mainForm_; }
  // Shows the main form and runs the message loop until it closes; forms
  // still waiting for their release are freed before it returns.
  void Run(TForm* mainForm);
  // Handles the messages already waiting, then returns.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }

  int HintPause() const { return hintPause_; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintPause(int ms);
  void SetHintHidePause(int ms);
  void AddHintWindow(HWND tip);
  void RemoveHintWindow(HWND tip);

  // The box for an exception that nothing handled; ExceptionBox replaces
  // the real message box (tests).
  void ShowException(const AnsiString& message);
  std::function<void(const AnsiString& message, const AnsiString& caption)> ExceptionBox;

  // Hidden window that wakes the loop for synchronised calls.
  HWND UtilityWindow() const { return utility_; }
  // The one modal loop of the layer (modal forms, the input box and the
  // input query; message boxes and file dialogs are the system's own).
  // Runs until done() holds or the top-level window goes; the thread's
  // other windows are disabled meanwhile and enabled again afterwards, and
  // the window that was active before is activated again. Messages take
  // HandleMessage's way. A WM_QUIT ends the loop and is posted again for
  // the loop outside.
  void RunModalLoop(HWND window, const std::function<bool()>& done);
  // One message through key preview, dialog keys (Tab, Enter, Escape for
  // the window that owns the focus) and dispatch; false on WM_QUIT.
  bool HandleMessage(MSG& msg);

  // Every form that exists now (made and not yet freed).
  bool FormExists(const TForm* form) const;
  int FormCount() const { return static_cast<int>(forms_.size()); }
  // Frees the forms whose release is due (TForm::Release). HandleMessage
  // calls it after a message when no other message is being handled.
  void FreeReleasedForms();

 private:
  friend class TForm;
  void ApplyHintTiming(HWND tip) const;
  void AddForm(TForm* form) { forms_.push_back(form); }
  void RemoveForm(TForm* form);
  void QueueRelease(TForm* form);
  void Dispatch(MSG& msg);
  AnsiString title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  int hintPause_ = 500, hintHidePause_ = 2500;
  std::vector<HWND> hintWindows_;
  HWND utility_ = nullptr;
  std::vector<TForm*> forms_;
  std::vector<TForm*> releases_;
  int dispatchDepth_ = 0;
};

extern TApplication* Application;

#pragma once
// Labels, static texts, buttons, check boxes, edits and memos.
#include <vector>

#include "Controls.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A painted text; clickable, coloured, bold. With no width given it sizes
// itself to its text.
class TLabel : public TControl {
 public:
  TLabel(TControl* parent, const ControlSpec& init);
  const char* ClassName() const override { return "TLabel"; }
  void SetAlignment(TAlignment alignment);

 protected:
  void Paint(HDC dc, const RECT& client) override;
  void CaptionChanged() override;
  void FontChanged() override;

 private:
  void FitToText();
  bool autoSize_;
  TAlignment alignment_ = taLeftJustify;
};

// A text with a sunken frame (the set-up panels' row captions).
class TStaticText : public TLabel {
 public:
  TStaticText(TControl* parent, const ControlSpec& init) : TLabel(parent, init) {}
  const char* ClassName() const override { return "TStaticText"; }
};

// A push button. With a modal result it sets its form's ModalResult before
// its click handler runs; the default button takes Enter, the cancel button
// Escape.
class TButton : public TControl {
 public:
  TButton(TControl* parent, const ControlSpec& init);
  const char* ClassName() const override { return "TButton"; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool IsDefault() const { return default_; }
  bool IsCancel() const { return cancel_; }
  // As the operator's click.
  void Press();

 protected:
  void Command(WORD code) override;

 private:
  int modalResult_;
  bool default_, cancel_;
};

// Setting the state from code runs no click handler; a user's click toggles
// the state and then runs it.
class TCheckBox : public TControl {
 public:
  TCheckBox(TControl* parent, const ControlSpec& init);
  const char* ClassName() const override { return "TCheckBox"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 protected:
  void Command(WORD code) override;

 private:
  bool checked_ = false;
};

// A one-line edit field.
class TEdit : public TControl {
 public:
  TEdit(TControl* parent, const ControlSpec& init);
  const char* ClassName() const override { return "TEdit"; }
  AnsiString Text() const;
  void SetText(const AnsiString& text);
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line text without the 32K limit of a plain edit control.
class TMemo : public TControl {
 public:
  TMemo(TControl* parent, const ControlSpec& init, TScrollStyle scrollBars = ssBoth, bool readOnly = false);
  const char* ClassName() const override { return "TMemo"; }
  AnsiString Text() const;
  // Bare LF line ends are shown as line breaks.
  void SetText(const AnsiString& text);
  void Clear() { SetText(""); }
  // Appends one line (line breaks inside it show as lines).
  void Add(const AnsiString& line);
  std::vector<AnsiString> Lines() const;
};

// Text with every bare LF turned into CR LF.
AnsiString WithCrLf(const AnsiString& text);

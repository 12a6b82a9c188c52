#pragma once
// Panels (also used as buttons), shapes and timers.
#include "Controls.h"

enum TBevel { bvNone, bvRaised, bvLowered };

class TPanel : public TControl {
 public:
  TPanel(TControl* parent, const ControlSpec& init, TBevel bevel = bvRaised);
  const char* ClassName() const override { return "TPanel"; }

 protected:
  void Paint(HDC dc, const RECT& client) override;

 private:
  TBevel bevel_;
};

enum TShapeType { stRectangle, stCircle, stEllipse };

// A lamp or bar: a figure in its brush colour on the parent's colour.
class TShape : public TControl {
 public:
  TShape(TControl* parent, const ControlSpec& init, TShapeType shape = stRectangle);
  const char* ClassName() const override { return "TShape"; }
  TColor BrushColor() const { return brush_; }
  void SetBrushColor(TColor color);
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType shape);

 protected:
  void Paint(HDC dc, const RECT& client) override;
  void ClientAreaChanged() override;

 private:
  TShapeType shape_;
  TColor brush_;
};

// Runs OnTimer every Interval ms on the user-interface thread while enabled.
class TTimer : public TObject {
 public:
  explicit TTimer(unsigned interval = 1000, bool enabled = true);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  const char* ClassName() const override { return "TTimer"; }

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  TNotifyEvent OnTimer;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
  void Restart();
  void Stop();
  unsigned interval_;
  bool enabled_;
  UINT_PTR id_ = 0;
};

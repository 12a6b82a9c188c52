#pragma once
// The rows of the card window's set-up panels: a caption on the left and its
// value, yellow on black, to the right, one row every `step` pixels.

#include <initializer_list>

#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"

struct PanelRows {
  int top;
  int step;
  int captionLeft;
  int captionWidth;
  int valueLeft;
  int valueWidth;
  int height;

  // The spec names the caller's line, so that a failed creation is reported
  // at the panel's table line.
  ControlSpec Caption(int row, const char* name, const char* caption, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) const;
  ControlSpec Value(int row, const char* name, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) const;
};

// Gives each label the panel's background and the font colour of its kind.
void PaintLabels(std::initializer_list<TLabel*> labels, TColor background, TColor font);

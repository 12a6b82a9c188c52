#pragma once
// The caption/value rows of the card windows' panels: a caption on the left
// and its value, yellow on black, to the right, one row every `step` pixels.

#include <initializer_list>
#include <utility>
#include <vector>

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

  // The control description names the caller's line, so that a failed creation is reported
  // at the panel's table line.
  ControlSpec Caption(int row, const char* name, const char* caption, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) const;
  ControlSpec Value(int row, const char* name, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) const;

  // Creates one row on parent: its caption (a label, or a static text) and
  // its value.
  template <class CaptionLabel = TLabel>
  std::pair<CaptionLabel*, TLabel*> Add(TControl* parent, int row, const char* captionName, const char* caption,
                                        const char* valueName, const char* file = __builtin_FILE(),
                                        int line = __builtin_LINE()) const {
    return {new CaptionLabel(parent, Caption(row, captionName, caption, file, line)),
            new TLabel(parent, Value(row, valueName, file, line))};
  }
};

// Gives each text (label, static text, check box) the panel's background
// and the font colour of its kind.
void PaintLabels(std::initializer_list<TControl*> labels, TColor background, TColor font);
template <class Label>
void PaintLabels(const std::vector<Label*>& labels, TColor background, TColor font) {
  for (TControl* label : labels) PaintLabels({label}, background, font);
}

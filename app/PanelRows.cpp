/*
 * Builds the control descriptions for one caption/value row from the struct's geometry, and paints
 * a group of text controls in one colour pair.
 */
#include "PanelRows.h"

ControlSpec PanelRows::Caption(int row, const char* name, const char* caption, const char* file, int line) const {
  // Row r sits at top + r * step: with top 8 and step 20, row 3 is at 68, and its caption and
  // value share that top and height.
  return ControlSpec(file, line).Bounds(captionLeft, top + row * step, captionWidth, height).Name(name).Caption(caption);
}

ControlSpec PanelRows::Value(int row, const char* name, const char* file, int line) const {
  return ControlSpec(file, line)
      .Bounds(valueLeft, top + row * step, valueWidth, height)
      .Name(name)
      .Color(clBlack)
      .Font(clYellow);
}

void PaintLabels(std::initializer_list<TControl*> labels, TColor background, TColor font) {
  for (TControl* label : labels) {
    label->SetColor(background);
    label->SetFontColor(font);
  }
}

/*
 * Builds and colours the six caption/value label pairs of the IRIG panel from one table.
 * BuildIrigRows reads the table from a start entry chosen by the order, wrapping round. It stores
 * each created pair in the struct fields that the entry names, and gives the layout the screen row
 * rather than the table index.
 */
#include "IrigPanelRows.h"

#include <tuple>

namespace {

// Member pointers let one entry fill a panel's caption and value fields, whichever screen row they
// land on.
struct IrigRow {
  TLabel* IrigPanelRows::*caption;
  TLabel* IrigPanelRows::*value;
  const char* captionName;
  const char* text;
  const char* valueName;
};

// In the time-first order; the time-last order starts at "Code".
const IrigRow kIrigRows[] = {
    {&IrigPanelRows::Label2, &IrigPanelRows::LabelTime, "Label2", "Time", "LabelTime"},
    {&IrigPanelRows::Label3, &IrigPanelRows::LabelStatus, "Label3", "Status", "LabelStatus"},
    {&IrigPanelRows::Label4, &IrigPanelRows::LabelCode, "Label4", "Code", "LabelCode"},
    {&IrigPanelRows::Label5, &IrigPanelRows::LabelSource, "Label5", "Source", "LabelSource"},
    {&IrigPanelRows::Label6, &IrigPanelRows::LabelFlywheel, "Label6", "Flywheel", "LabelFlywheel"},
    {&IrigPanelRows::Label1, &IrigPanelRows::LabelTrack, "Label1", "Track", "LabelTrack"},
};
constexpr int kIrigRowCount = sizeof(kIrigRows) / sizeof(kIrigRows[0]);
constexpr int kFirstSetupRow = 2;

}  // namespace

void BuildIrigRows(IrigPanelRows& rows, TControl* parent, const PanelRows& layout, IrigRowOrder order) {
  int first = order == IrigRowOrder::TimeFirst ? 0 : kFirstSetupRow;
  for (int row = 0; row < kIrigRowCount; ++row) {
    // TimeLast starts at entry 2, so rows 0 to 3 get Code, Source, Flywheel and Track; then
    // (2+4)%6 = 0 puts Time on row 4 and Status on row 5.
    const IrigRow& entry = kIrigRows[(first + row) % kIrigRowCount];
    std::tie(rows.*entry.caption, rows.*entry.value) = layout.Add(parent, row, entry.captionName, entry.text, entry.valueName);
  }
}

void PaintIrigRows(const IrigPanelRows& rows, TColor panelColour, TColor valueColour, TColor labelColour) {
  PaintLabels({rows.Label1, rows.Label2, rows.Label3, rows.Label4, rows.Label5, rows.Label6}, panelColour, labelColour);
  PaintLabels({rows.LabelTime, rows.LabelStatus}, panelColour, valueColour);
}

#pragma once
// The six caption/value rows of the IRIG reader panels of both programs:
// the same controls under the same names; each panel places them in its own
// order and geometry.
#include "PanelRows.h"
#include "StdCtrls.h"

struct IrigPanelRows {
  TLabel* Label2;  // "Time"
  TLabel* LabelTime;
  TLabel* Label3;  // "Status"
  TLabel* LabelStatus;
  TLabel* Label4;  // "Code"
  TLabel* LabelCode;
  TLabel* Label5;  // "Source"
  TLabel* LabelSource;
  TLabel* Label6;  // "Flywheel"
  TLabel* LabelFlywheel;
  TLabel* Label1;  // "Track"
  TLabel* LabelTrack;
};

// Time and Status above the four set-up rows (Code, Source, Flywheel,
// Track), or below them.
enum class IrigRowOrder { TimeFirst, TimeLast };

// Creates the rows on parent, top to bottom in the given order.
void BuildIrigRows(IrigPanelRows& rows, TControl* parent, const PanelRows& layout, IrigRowOrder order);
// The captions in the label colour, the time and status in the value
// colour, all on the panel colour; the four set-up values keep their black
// field.
void PaintIrigRows(const IrigPanelRows& rows, TColor panelColour, TColor valueColour, TColor labelColour);

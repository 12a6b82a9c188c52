#pragma once
// The program-wide variables of Tq26P, one set per process, shared by the
// main window, the card windows and their panels. They belong to the
// user-interface thread; the card windows' poll threads only read them.
#include <cstdint>

#include "Graphics.h"
#include "WindowPlace.h"

class TTq27MmiForm;
class progtq27class;

constexpr int Tq26PMaxCards = 4;

extern TColor PanelColour;      // 0x663301
extern TColor ValueFontColour;  // 0xFFFF (yellow)
extern TColor LabelFontColour;  // 0xFFFFFF (white)

extern WindowPlace MainWindowPlace;                  // default Left 120, Top 140
extern WindowPlace CardWindowPlaces[Tq26PMaxCards];  // default Left 200, Top 200, not visible
extern TTq27MmiForm* CardWindows[Tq26PMaxCards];     // null when the card has no window
extern progtq27class* CardBinding;                   // the one binding to TQ27DLL.dll

// "kembravo.atf" lay in the current folder at start-up: the set-up panel
// offers the extended loop-bandwidth list and the card window sends the
// stored loop bandwidth minus one.
extern bool ExtendedBandwidthMarker;
// Ctrl+Z was pressed; the next timer tick switches live / simulated data.
extern bool SimulationToggleRequest;
// False when the card library found no card and simulation was forced on.
extern bool SimulationToggleAllowed;
// True until the start-up sequence of the first show has finished.
extern bool FirstShow;

// Per card index, outliving the card windows: the five-tick cycle of the
// bit synchronizer poll (starts at 1) and the alternation of the worker's two
// groups of link-analysis reads (starts at 0).
extern int32_t BitsyncPollCounter[Tq26PMaxCards];
extern int32_t LinkAnalysisAlternationCounter[Tq26PMaxCards];

// Puts every variable above back to its start value (start-up and tests).
void ResetTq26PGlobals();

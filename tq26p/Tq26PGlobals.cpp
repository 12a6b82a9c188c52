/*
 * Defines the start values of the program-wide variables, and ResetTq26PGlobals writes the same
 * values back. Both places repeat the same literals, so a changed default has to be edited in
 * both.
 */
#include "Tq26PGlobals.h"

TColor PanelColour = 0x663301;
TColor ValueFontColour = 0xFFFF;
TColor LabelFontColour = 0xFFFFFF;
WindowPlace MainWindowPlace = {120, 140, false};
WindowPlace CardWindowPlaces[Tq26PMaxCards] = {
    {200, 200, false}, {200, 200, false}, {200, 200, false}, {200, 200, false}};
TTq27MmiForm* CardWindows[Tq26PMaxCards] = {nullptr, nullptr, nullptr, nullptr};
progtq27class* CardBinding = nullptr;
bool ExtendedBandwidthMarker = false;
bool SimulationToggleRequest = false;
bool SimulationToggleAllowed = true;
bool FirstShow = true;
int32_t BitsyncPollCounter[Tq26PMaxCards] = {1, 1, 1, 1};
int32_t LinkAnalysisAlternationCounter[Tq26PMaxCards] = {0, 0, 0, 0};

// This only clears the pointers: a card window or binding still alive at the call is not freed
// here.
void ResetTq26PGlobals() {
  PanelColour = 0x663301;
  ValueFontColour = 0xFFFF;
  LabelFontColour = 0xFFFFFF;
  MainWindowPlace = {120, 140, false};
  for (int card = 0; card < Tq26PMaxCards; ++card) {
    CardWindowPlaces[card] = {200, 200, false};
    CardWindows[card] = nullptr;
    BitsyncPollCounter[card] = 1;
    LinkAnalysisAlternationCounter[card] = 0;
  }
  CardBinding = nullptr;
  ExtendedBandwidthMarker = false;
  SimulationToggleRequest = false;
  SimulationToggleAllowed = true;
  FirstShow = true;
}

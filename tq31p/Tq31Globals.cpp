/*
 * Defines the program-wide variables with their start-up values. The two functions put the colours
 * and window places back to those values.
 */
#include "Tq31Globals.h"

TColor PanelColour = 0x663301;
TColor ValueFontColour = 0xFFFF;
TColor LabelFontColour = 0xFFFFFF;
TColor ValueBackColour = 0;

WindowPlace MainWindowPlace{120, 140, false};
WindowPlace CardWindowPlaces[Tq31MaxCards] = {{200, 200, false}, {200, 200, false}, {200, 200, false},
                                              {200, 200, false}};
TTq31MmiForm* CardWindows[Tq31MaxCards] = {};

bormulttimerclass* PollClock = nullptr;
double PollClockNow = 0;

bool LinkAnalysisVisible[Tq31MaxCards][Tq31ChannelsPerCard] = {};
bool ChannelBusy[Tq31MaxCards][Tq31ChannelsPerCard] = {};

progtq31class* CardBinding = nullptr;

// Resets only the three colours that can be changed. ValueBackColour keeps its value.
void SetDefaultColours() {
  PanelColour = 0x663301;
  ValueFontColour = 0xFFFF;
  LabelFontColour = 0xFFFFFF;
}

// Only the main window's Left and Top are reset, and its third field is kept. Each card place is
// replaced whole with 200, 200, false.
void SetDefaultWindowPlaces() {
  MainWindowPlace.Left = 120;
  MainWindowPlace.Top = 140;
  for (WindowPlace& place : CardWindowPlaces) place = WindowPlace{200, 200, false};
}

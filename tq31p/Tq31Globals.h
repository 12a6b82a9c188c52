#pragma once
// The program-wide variables of Tq31P, one set per process. All belong to
// the user-interface thread; the poll thread only reads ShuttingDown.
#include "Graphics.h"

#include "WindowPlace.h"

class TTq31MmiForm;
class progtq31class;
class bormulttimerclass;

constexpr int Tq31MaxCards = 4;
constexpr int Tq31ChannelsPerCard = 2;

// Colours as Windows colour numbers (0x00BBGGRR).
extern TColor PanelColour;       // 0x663301
extern TColor ValueFontColour;   // 0xFFFF, yellow
extern TColor LabelFontColour;   // 0xFFFFFF, white
extern TColor ValueBackColour;   // 0, black; never assigned

extern WindowPlace MainWindowPlace;                     // default 120, 140
extern WindowPlace CardWindowPlaces[Tq31MaxCards];      // default 200, 200, not visible
extern TTq31MmiForm* CardWindows[Tq31MaxCards];         // the open card window of each card, or null

extern bormulttimerclass* PollClock;  // the time source of the poll scheduler
extern double PollClockNow;           // its reading at the start of the current tick

// Per card and channel: that channel's link-analysis page is the shown page.
extern bool LinkAnalysisVisible[Tq31MaxCards][Tq31ChannelsPerCard];
// Per card and channel: a set-up is being sent; polling pauses meanwhile.
extern bool ChannelBusy[Tq31MaxCards][Tq31ChannelsPerCard];

extern progtq31class* CardBinding;  // the one binding to TQ31DLL.dll

// The colour and place defaults of start-up.
void SetDefaultColours();
void SetDefaultWindowPlaces();

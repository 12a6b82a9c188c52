#pragma once
// Short tones of the PC speaker: click, two-tone notice, double-buzz error
// and the chime.
#include <windows.h>

class qenspeakerclass {
 public:
  qenspeakerclass();
  ~qenspeakerclass();
  void Beep(int frequency, int ms);
  void TwoTone();
  void Buzz();
  void DoubleBuzz();
  void Chime();

  bool muted = false;
};

void CreateSpeaker();
void FreeSpeaker();
void SpeakerClick();
void SpeakerTwoTone();
void SpeakerDoubleBuzz();

// Set by the sniffer and the installer: their notice sound is the chime.
extern bool NoticeSoundIsChime;

// Every tone goes through this pointer (Beep by default).
using BeepFunction = BOOL(WINAPI*)(DWORD frequency, DWORD ms);
extern BeepFunction BeepSink;

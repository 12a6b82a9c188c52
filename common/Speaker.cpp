#include "Speaker.h"

#include "LogStart.h"

BeepFunction BeepSink = ::Beep;
bool NoticeSoundIsChime = false;
qenspeakerclass* GlobalSpeaker = nullptr;

namespace {

// Guards GlobalSpeaker: creation and freeing take it exclusively, players
// share it for the length of their tune, so a speaker is never freed while
// another thread plays on it and two threads never both make one.
SRWLOCK speakerLock = SRWLOCK_INIT;

void MakeSpeakerLocked() {
  if (!GlobalSpeaker) GlobalSpeaker = new qenspeakerclass();
}

template <typename Tune>
void PlayOnGlobalSpeaker(Tune tune) {
  AcquireSRWLockShared(&speakerLock);
  while (!GlobalSpeaker) {
    ReleaseSRWLockShared(&speakerLock);
    CreateSpeaker();
    AcquireSRWLockShared(&speakerLock);
  }
  tune(*GlobalSpeaker);
  ReleaseSRWLockShared(&speakerLock);
}

}  // namespace

qenspeakerclass::qenspeakerclass() {
  BeepSink(0, 0);
  muted = false;
}

qenspeakerclass::~qenspeakerclass() { BeepSink(0, 0); }

void qenspeakerclass::Beep(int frequency, int ms) {
  if (muted) return;
  // 37 Hz is the lowest tone the system plays.
  BeepSink(static_cast<DWORD>(frequency < 37 ? 37 : frequency), static_cast<DWORD>(ms < 0 ? 0 : ms));
}

void qenspeakerclass::TwoTone() {
  if (muted) return;
  Beep(800, 50);
  Beep(700, 50);
}

void qenspeakerclass::Buzz() {
  if (muted) return;
  Beep(100, 50);
  Beep(250, 10);
}

void qenspeakerclass::DoubleBuzz() {
  if (muted) return;
  Buzz();
  Sleep(100);
  Buzz();
}

void qenspeakerclass::Chime() {
  if (muted) return;
  Beep(880, 100);
  Beep(1320, 100);
  Beep(1760, 100);
  Beep(2200, 100);
}

// A speaker that already exists is kept rather than leaked or freed under a
// player; it holds nothing but its cleared mute flag.
void CreateSpeaker() {
  AcquireSRWLockExclusive(&speakerLock);
  MakeSpeakerLocked();
  ReleaseSRWLockExclusive(&speakerLock);
}

void FreeSpeaker() {
  AcquireSRWLockExclusive(&speakerLock);
  qenspeakerclass* speaker = GlobalSpeaker;
  GlobalSpeaker = nullptr;
  ReleaseSRWLockExclusive(&speakerLock);
  delete speaker;
}

void SpeakerClick() {
  PlayOnGlobalSpeaker([](qenspeakerclass& s) { s.Beep(1, 1); });
}

void SpeakerTwoTone() {
  PlayOnGlobalSpeaker([](qenspeakerclass& s) {
    if (NoticeSoundIsChime) {
      s.Chime();
    } else {
      s.TwoTone();
    }
  });
}

void SpeakerDoubleBuzz() {
  PlayOnGlobalSpeaker([](qenspeakerclass& s) { s.DoubleBuzz(); });
}

#pragma once
// The programs' own time source: a thread object whose thread only idles,
// read without a lock.
#include "Classes.h"

class bormulttimerclass : public TThread {
 public:
  explicit bormulttimerclass(bool createSuspended);
  ~bormulttimerclass() override;

  void ResetTimeBase();
  double GetElapsedSeconds();
  double GetTime();

  double tickLength = 0;
  double baseTime = 0;
  double baseCount = 0;

 protected:
  void Execute() override;
};

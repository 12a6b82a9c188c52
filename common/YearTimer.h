#pragma once
// The programs' own time source: a thread object whose thread only idles,
// read without a lock.
#include "Classes.h"
#include "YearTimeBase.h"

class bormulttimerclass : public TThread {
 public:
  explicit bormulttimerclass(bool createSuspended);
  ~bormulttimerclass() override;

  void ResetTimeBase();
  double GetElapsedSeconds();
  double GetTime();

  YearTimeBase base;

 protected:
  void Execute() override;
};

#pragma once
// The IRIG calls that both card libraries offer, as a binding's port answers
// them, and the simulation's answers, which both programs share.
#include "IrigSetupRecord.h"
#include "TimeOfYear.h"

class IrigPort {
 public:
  virtual ~IrigPort() = default;
  virtual bool GetIrigStatus(int card, int& status) = 0;
  virtual bool GetIrigNowtime(int card, double& seconds) = 0;
  // The record is the caller's; the library only reads it.
  virtual bool LoadIrigSetup(int card, const IrigSetupRecord* setup) = 0;
};

// Without a card the IRIG section reads as locked ("OK") on the PC's clock
// and takes every set-up.
template <class Port>
class SimulatedIrig : public Port {
 public:
  bool GetIrigStatus(int, int& status) override {
    status = 1;
    return true;
  }
  bool GetIrigNowtime(int, double& seconds) override {
    seconds = GetYearTimeSeconds();
    return true;
  }
  bool LoadIrigSetup(int, const IrigSetupRecord*) override { return true; }
};

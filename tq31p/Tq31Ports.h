#pragma once
// The two ports of the TQ31 binding: the card library's exports, and the
// simulation, in which no bit synchronizer export is called (the library has
// no card for those indexes and would log every call).
#include <memory>

#include "IrigPort.h"
#include "Tq31Api.h"
#include "Tq31DllEntries.h"

class prog31bitsyncclass;

// What Tq31P asks of a card: the IRIG calls of the binding and the channel
// objects' reads and set-up sends; true when the card answered.
class Tq31Port : public IrigPort {
 public:
  virtual bool ReadLaFspEsnoStatus(int card, int channel, Tq31LaFspEsnoStatus& out) = 0;
  virtual bool ReadVoltsStatus(int card, int channel, Tq31VoltsStatus& out) = 0;
  virtual bool ReadCurrentSetupStatus(int card, int channel, Tq31CurrentSetupStatus& out) = 0;
  virtual bool ReadRxBertStatus(int card, int channel, Tq31RxBertStatus& out) = 0;
  virtual bool ReadExtendedStatus(int card, int channel, Tq31ExtendedStatus& out) = 0;
  virtual bool ReadGpioStatus(int card, Tq31GpioSetup& out) = 0;
  // The channel's set-up, its GPIO block, then the read-back of both.
  virtual bool SendSetup(prog31bitsyncclass& channel) = 0;
};

std::unique_ptr<Tq31Port> MakeTq31LibraryPort(const Tq31DllEntries& entries);
std::unique_ptr<Tq31Port> MakeTq31SimulationPort();

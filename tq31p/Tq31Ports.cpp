#include "Tq31Ports.h"

#include "Prog31BitsyncClass.h"

namespace {

// The bit synchronizer entries may be missing: a call through one fails.
class LibraryPort final : public Tq31Port {
 public:
  explicit LibraryPort(const Tq31DllEntries& entries) : e_(entries) {}

  bool GetIrigStatus(int card, int& status) override { return e_.Tq31ApiGetIrigStatus(card, &status) == TQ31_OK; }
  bool GetIrigNowtime(int card, double& seconds) override {
    return e_.Tq31ApiGetIrigNowtime(card, &seconds) == TQ31_OK;
  }
  bool LoadIrigSetup(int card, const IrigSetupRecord* setup) override {
    // The export takes a non-const record but only reads it.
    return e_.Tq31ApiLoadIrigSetup(card, const_cast<IrigSetupRecord*>(setup)) == TQ31_OK;
  }
  bool ReadLaFspEsnoStatus(int card, int channel, Tq31LaFspEsnoStatus& out) override {
    return e_.ReadTq31LaFspEsnoStatus && e_.ReadTq31LaFspEsnoStatus(card, channel, &out);
  }
  bool ReadVoltsStatus(int card, int channel, Tq31VoltsStatus& out) override {
    return e_.ReadTq31VoltsStatus && e_.ReadTq31VoltsStatus(card, channel, &out);
  }
  bool ReadCurrentSetupStatus(int card, int channel, Tq31CurrentSetupStatus& out) override {
    return e_.ReadTq31CurrentSetupStatus && e_.ReadTq31CurrentSetupStatus(card, channel, &out);
  }
  bool ReadRxBertStatus(int card, int channel, Tq31RxBertStatus& out) override {
    return e_.ReadTq31RxBertStatus && e_.ReadTq31RxBertStatus(card, channel, &out);
  }
  bool ReadExtendedStatus(int card, int channel, Tq31ExtendedStatus& out) override {
    return e_.ReadTq31ExtendedStatus && e_.ReadTq31ExtendedStatus(card, channel, &out);
  }
  bool ReadGpioStatus(int card, Tq31GpioSetup& out) override {
    return e_.ReadTq31GpioStatus && e_.ReadTq31GpioStatus(card, &out);
  }

  // The set-up goes with its codes raised for the wire; the GPIO block is
  // sent only when it could be built on the card's own GPIO state. The
  // read-back comes in either case.
  bool SendSetup(prog31bitsyncclass& x) override {
    Tq31ChannelSetup wire = x.setup;
    wire.PcmInputCode = RaiseCodeForWire(wire.PcmInputCode);
    wire.PcmOutputCode = RaiseCodeForWire(wire.PcmOutputCode);
    wire.PcmTapeOutput = RaiseCodeForWire(wire.PcmTapeOutput);
    bool gpioBuilt = x.BuildGpioSetup();
    bool result = e_.SetTq31Setup && e_.SetTq31Setup(x.card, x.channel, &wire);
    bool gpioSent = gpioBuilt && e_.SetTq31GpioSetup && e_.SetTq31GpioSetup(x.card, &x.gpioToSend);
    x.ReadCurrentSetupStatus();
    x.ReadGpioStatus();
    return result && gpioSent;
  }

 private:
  const Tq31DllEntries& e_;
};

// Nothing to read, so every record keeps its values; nothing to send to, so
// a set-up counts as sent, as the IRIG load does.
class SimulationPort final : public SimulatedIrig<Tq31Port> {
 public:
  bool ReadLaFspEsnoStatus(int, int, Tq31LaFspEsnoStatus&) override { return false; }
  bool ReadVoltsStatus(int, int, Tq31VoltsStatus&) override { return false; }
  bool ReadCurrentSetupStatus(int, int, Tq31CurrentSetupStatus&) override { return false; }
  bool ReadRxBertStatus(int, int, Tq31RxBertStatus&) override { return false; }
  bool ReadExtendedStatus(int, int, Tq31ExtendedStatus&) override { return false; }
  bool ReadGpioStatus(int, Tq31GpioSetup&) override { return false; }
  bool SendSetup(prog31bitsyncclass&) override { return true; }
};

}  // namespace

std::unique_ptr<Tq31Port> MakeTq31LibraryPort(const Tq31DllEntries& entries) {
  return std::make_unique<LibraryPort>(entries);
}

std::unique_ptr<Tq31Port> MakeTq31SimulationPort() { return std::make_unique<SimulationPort>(); }

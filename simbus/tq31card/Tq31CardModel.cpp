// Placeholder until the TQ31 card model lands: every register reads 0.
#include "SimCardModel.h"

namespace {
class BlankCard : public SimCardModel {
 public:
  uint8_t ReadRegister(int, uint32_t) override { return 0; }
  void WriteRegister(int, uint32_t, uint8_t) override {}
};
}  // namespace

std::unique_ptr<SimCardModel> MakeTq31CardModel(const SimDeviceConfig&) {
  return std::make_unique<BlankCard>();
}

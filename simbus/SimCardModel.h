#pragma once
// A card on the simulated bus, as the PLX bridge model sees it: byte reads and
// writes of the card's register spaces. The bridge answers its own local
// registers (space 1: serial EEPROM control, chip identifier) and hands every
// other access to the card model.
#include <cstdint>
#include <memory>
#include <string>

// Where a card model finds its own keys: the bus description file and the
// card's section in it ("Device1" ...). Models read them with the profile
// functions (GetPrivateProfileStringA / GetPrivateProfileIntA).
struct SimDeviceConfig {
  std::string busFile;
  std::string section;
};

// A file named in the bus file: a relative name lies beside the bus file.
std::string BesideBusFile(const std::string& busFile, const std::string& name);

class SimCardModel {
 public:
  virtual ~SimCardModel() = default;
  virtual uint8_t ReadRegister(int space, uint32_t offset) = 0;
  virtual void WriteRegister(int space, uint32_t offset, uint8_t value) = 0;
};

// The card models, one factory per kind ("Kind=TQ27" / "Kind=TQ31").
std::unique_ptr<SimCardModel> MakeTq27CardModel(const SimDeviceConfig& config);
std::unique_ptr<SimCardModel> MakeTq31CardModel(const SimDeviceConfig& config);

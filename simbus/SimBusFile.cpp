// Building the bus from its description file (an INI file read with the
// profile functions).
#include <share.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "SimBus.h"

namespace {

// Returns the value with spaces and tabs trimmed from both ends; a missing key yields the
// fallback, and a value longer than the buffer is cut short by the profile function.
std::string ReadKey(const std::string& file, const std::string& section, const char* key,
                    const char* fallback = "") {
  char value[4096] = {};
  GetPrivateProfileStringA(section.c_str(), key, fallback, value, sizeof(value), file.c_str());
  std::string text(value);
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Decimal, or hexadecimal with 0x. Throws on anything else.
uint32_t ParseNumber(const std::string& text, const std::string& where) {
  if (text.empty()) throw SimBusFileError{where + ": empty number"};
  char* end = nullptr;
  // Base 0 also reads a leading 0 as octal, so "010" gives 8. The minus test is needed because
  // strtoull accepts a sign and wraps a negative value instead of failing.
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || value > 0xFFFFFFFFull || text[0] == '-') {
    throw SimBusFileError{where + ": not a number: " + text};
  }
  return static_cast<uint32_t>(value);
}

uint32_t NumberKey(const std::string& file, const std::string& section, const char* key,
                   uint32_t fallback) {
  std::string text = ReadKey(file, section, key);
  // A key that is absent or blank takes the fallback; any other text must parse, so "Slot=x" is an
  // error rather than the default.
  return text.empty() ? fallback : ParseNumber(text, "[" + section + "] " + key);
}

bool FlagKey(const std::string& file, const std::string& section, const char* key) {
  // Any nonzero number counts as set; an absent key counts as clear.
  return NumberKey(file, section, key, 0) != 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

constexpr uint32_t kMemoryWindow = 0x10000;  // each memory range's own 64 KiB
constexpr uint32_t kIoWindow = 0x100;
constexpr uint32_t kMemoryBase = 0xF0000000;
constexpr uint32_t kStrayMemoryBase = 0xE0000000;
constexpr uint32_t kIoBase = 0x1000;

// "mem 4096", "io 256" or "none".
void ParseBar(const std::string& text, const std::string& where, SimBar* bar) {
  std::istringstream words(Upper(text));
  std::string kind, length;
  words >> kind >> length;
  // Words after the first two are not read; "none" followed by a length falls through to the error
  // below.
  if (kind == "NONE" && length.empty()) return;
  if (kind != "MEM" && kind != "IO") throw SimBusFileError{where + ": expected mem, io or none"};
  bar->present = true;
  bar->isIo = kind == "IO";
  std::string lengthText = length;
  if (lengthText.size() > 2 && lengthText[1] == 'X') lengthText[1] = 'x';
  bar->length = ParseNumber(lengthText, where);
  uint32_t window = bar->isIo ? kIoWindow : kMemoryWindow;
  uint32_t smallest = bar->isIo ? 4 : 16;
  // Memory lengths run from 16 to 65536 and I/O from 4 to 256, powers of two only, so each fits
  // its window; "io 512" or "mem 3000" is refused.
  if (!IsPowerOfTwo(bar->length) || bar->length < smallest || bar->length > window) {
    throw SimBusFileError{where + ": length must be a power of two from " + std::to_string(smallest) +
                          " to " + std::to_string(window)};
  }
}

std::vector<uint16_t> ParseWords(const std::string& text, const std::string& where) {
  std::vector<uint16_t> words;
  std::string item;
  std::istringstream list(text);
  // Blank items between commas are skipped, so "1,,2" gives two words; each must fit 16 bits.
  while (std::getline(list, item, ',')) {
    size_t first = item.find_first_not_of(" \t");
    size_t last = item.find_last_not_of(" \t");
    if (first == std::string::npos) continue;
    uint32_t value = ParseNumber(item.substr(first, last - first + 1), where);
    if (value > 0xFFFF) throw SimBusFileError{where + ": word above 0xFFFF"};
    words.push_back(static_cast<uint16_t>(value));
  }
  return words;
}

void Put32(uint8_t* config, uint32_t offset, uint32_t value) {
  // Stores the value little-endian: 0x12345678 puts 0x78 at offset and 0x12 at offset + 3.
  for (int i = 0; i < 4; ++i) config[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The default PLX EEPROM contents: device and vendor identifier, then a
// pattern that tells every word apart.
std::vector<uint16_t> DefaultEeprom(const SimDevice& device, int wordCount) {
  std::vector<uint16_t> words(static_cast<size_t>(wordCount));
  for (int i = 0; i < wordCount; ++i) {
    // Device 1's word 5 becomes 0xE105; words 0 and 1 are then overwritten with the identifiers.
    words[i] = static_cast<uint16_t>(0xE000 + device.number * 0x100 + i);
  }
  words[0] = static_cast<uint16_t>(device.deviceId);
  words[1] = static_cast<uint16_t>(device.vendorId);
  return words;
}

std::unique_ptr<SimDevice> LoadDevice(const std::string& file, int number) {
  auto device = std::make_unique<SimDevice>();
  device->number = number;
  std::string section = "Device" + std::to_string(number);
  std::string where = "[" + section + "]";
  std::string kind = Upper(ReadKey(file, section, "Kind"));
  if (kind == "TQ27") {
    device->kind = SimDeviceKind::kTq27;
  } else if (kind == "TQ31") {
    device->kind = SimDeviceKind::kTq31;
  } else if (kind == "OTHER") {
    device->kind = SimDeviceKind::kOther;
  } else {
    throw SimBusFileError{where + " Kind: expected TQ27, TQ31 or Other"};
  }
  // Only TQ27 and TQ31 get a bridge setting, default ranges, an EEPROM and a card model; Other is
  // a plain device.
  bool isCard = device->kind != SimDeviceKind::kOther;
  if (isCard) {
    uint32_t bridge = NumberKey(file, section, "Bridge", 9080);
    if (bridge != 9080 && bridge != 9056) throw SimBusFileError{where + " Bridge: expected 9080 or 9056"};
    device->is9056 = bridge == 9056;
  }
  device->bus = NumberKey(file, section, "Bus", 0);
  // The slot defaults to the device's number, so devices that give no location still get distinct
  // ones.
  device->slot = NumberKey(file, section, "Slot", static_cast<uint32_t>(number));
  device->function = NumberKey(file, section, "Function", 0);
  device->vendorId = NumberKey(file, section, "VendorId", isCard ? 0x10B5 : 0x8086);
  device->deviceId = NumberKey(file, section, "DeviceId", !isCard ? 0x0001 : device->is9056 ? 0x9056 : 0x9080);
  uint32_t subsystem = device->kind == SimDeviceKind::kTq27 ? 0x0270B00B
                       : device->kind == SimDeviceKind::kTq31 ? 0x0310B00B
                                                               : 0;
  device->subsystemDword = NumberKey(file, section, "SubsystemId", subsystem);
  if (device->vendorId > 0xFFFF || device->deviceId > 0xFFFF) {
    throw SimBusFileError{where + ": VendorId and DeviceId are 16-bit"};
  }

  // Every space defaults to none for Other devices; a card's spaces 4 and 5 stay none unless its
  // section names them.
  const char* defaults[6] = {"none", "none", "none", "none", "none", "none"};
  if (isCard) {
    // Spaces 1 and 3 are I/O ranges, so that every register access reaches
    // the models as a transfer request.
    defaults[0] = "mem 256";
    defaults[1] = "io 256";
    defaults[2] = "mem 4096";
    defaults[3] = "io 256";
  }
  for (int b = 0; b < 6; ++b) {
    std::string key = "Bar" + std::to_string(b);
    SimBar& bar = device->bars[b];
    ParseBar(ReadKey(file, section, key.c_str(), defaults[b]), where + " " + key, &bar);
    if (!bar.present) continue;
    // Each device number reserves eight windows of which six are used, so no two ranges overlap:
    // Device2 Bar3 as I/O sits at 0x1000 + 11 * 0x100 = 0x1B00, as memory at 0xF0000000 + 11 *
    // 0x10000 = 0xF00B0000.
    uint32_t slotIndex = static_cast<uint32_t>(number - 1) * 8 + static_cast<uint32_t>(b);
    bar.base = bar.isIo ? kIoBase + slotIndex * kIoWindow : kMemoryBase + slotIndex * kMemoryWindow;
    // Storage matches the range length and starts zeroed.
    bar.storage.assign(bar.length, 0);
  }
  std::string irq = ReadKey(file, section, "Interrupt");
  // Without an Interrupt key irq keeps its initial value; a negative irq means no interrupt in the
  // configuration bytes and in CardInfo.
  if (!irq.empty()) {
    uint32_t value = ParseNumber(irq, where + " Interrupt");
    if (value > 255) throw SimBusFileError{where + " Interrupt: 0 to 255"};
    device->irq = static_cast<int>(value);
  }
  device->failRegister = FlagKey(file, section, "FailRegister");
  device->locked = FlagKey(file, section, "Locked");
  device->twoInterrupts = FlagKey(file, section, "TwoInterrupts");
  device->strayMemoryItems = static_cast<int>(NumberKey(file, section, "StrayMemoryItems", 0));
  if (device->strayMemoryItems > 8) throw SimBusFileError{where + " StrayMemoryItems: 0 to 8"};
  // Each stray memory item is 16 zero bytes, reached through its own address rather than a BAR.
  for (int i = 0; i < device->strayMemoryItems; ++i) device->strayMemory.emplace_back(16, 0);

  uint32_t classCode = NumberKey(file, section, "ClassCode", isCard ? 0x068000 : 0xFF0000);
  uint32_t revision = NumberKey(file, section, "Revision", isCard ? 0x02 : 0x01);
  uint8_t* config = device->config;
  // The configuration bytes follow the standard PCI header layout: identifiers at 0x00, command
  // and status at 0x04, revision and class at 0x08, BARs from 0x10, subsystem at 0x2C, interrupt
  // line and pin at 0x3C and 0x3D.
  Put32(config, 0x00, device->vendorId | (device->deviceId << 16));
  bool anyBar = false;
  for (const SimBar& bar : device->bars) anyBar = anyBar || bar.present;
  // The command bits for I/O, memory and bus master are set only when some range exists.
  Put32(config, 0x04, (anyBar ? 0x0007u : 0u) | (0x0280u << 16));
  Put32(config, 0x08, (revision & 0xFF) | ((classCode & 0xFFFFFF) << 8));
  for (int b = 0; b < 6; ++b) {
    const SimBar& bar = device->bars[b];
    // Bit 0 marks an I/O BAR, so Device1's default Bar1 reads 0x1101.
    if (bar.present) Put32(config, 0x10 + 4 * b, bar.base | (bar.isIo ? 1u : 0u));
  }
  Put32(config, 0x2C, device->subsystemDword);
  config[0x3C] = device->irq >= 0 ? static_cast<uint8_t>(device->irq) : 0xFF;
  config[0x3D] = device->irq >= 0 ? 1 : 0;

  if (isCard) {
    // The 9056 gets 256 words, the 9080 64; PlxEeprom words replace them from word 0, so a short
    // list keeps the pattern in the rest.
    std::vector<uint16_t> words = DefaultEeprom(*device, device->is9056 ? 256 : 64);
    std::vector<uint16_t> given = ParseWords(ReadKey(file, section, "PlxEeprom"), where + " PlxEeprom");
    if (given.size() > words.size()) throw SimBusFileError{where + " PlxEeprom: too many words"};
    for (size_t i = 0; i < given.size(); ++i) words[i] = given[i];
    device->bridge = std::make_unique<PlxBridgeModel>(device->is9056, std::move(words));
    SimDeviceConfig modelConfig{file, section};
    device->model = device->kind == SimDeviceKind::kTq27 ? MakeTq27CardModel(modelConfig)
                                                          : MakeTq31CardModel(modelConfig);
  }
  return device;
}

}  // namespace

std::string BesideBusFile(const std::string& busFile, const std::string& name) {
  // Absolute means a drive letter as in "C:x" or a leading slash or backslash. With bus file
  // C:\t\bus.ini, "j.txt" becomes C:\t\j.txt; if busFile has no directory the name stays as it is.
  const bool absolute = (name.size() > 1 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
  if (name.empty() || absolute) return name;
  const size_t slash = busFile.find_last_of("\\/");
  return slash == std::string::npos ? name : busFile.substr(0, slash + 1) + name;
}

SimBus::SimBus(const std::string& busFile) {
  char full[MAX_PATH] = {};
  DWORD length = GetFullPathNameA(busFile.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) throw SimBusFileError{"bad bus file name: " + busFile};
  // The full path is kept so the profile reads do not depend on the current directory and
  // BusIsCurrent can compare against it.
  busFile_ = full;
  // The profile functions return the fallback for a missing file, so without this check a wrong
  // name would quietly build an empty bus.
  if (GetFileAttributesA(busFile_.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw SimBusFileError{"no bus file: " + busFile_};
  }
  uint32_t count = NumberKey(busFile_, "SimulatedBus", "Devices", 0);
  if (count > kSimMaxDevices) throw SimBusFileError{"[SimulatedBus] Devices: at most 100"};
  driverVersion_ = NumberKey(busFile_, "SimulatedBus", "DriverVersion", 1020);
  for (uint32_t n = 1; n <= count; ++n) devices_.push_back(LoadDevice(busFile_, static_cast<int>(n)));
  // Each pair is compared once; the error names both devices that share bus, slot and function, so
  // FindByLocation's first match is the only one.
  for (size_t i = 0; i < devices_.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      const SimDevice& a = *devices_[i];
      const SimDevice& b = *devices_[j];
      if (a.bus == b.bus && a.slot == b.slot && a.function == b.function) {
        throw SimBusFileError{"Device" + std::to_string(a.number) + " and Device" +
                              std::to_string(b.number) + " share a location"};
      }
    }
  }
  std::string journal = ReadKey(busFile_, "SimulatedBus", "Journal");
  if (!journal.empty()) {
    // Mode "w" empties any earlier journal each time the bus is built.
    journal = BesideBusFile(busFile_, journal);
    // Shared, so that a test can read it while the bus runs.
    journal_ = _fsopen(journal.c_str(), "w", _SH_DENYNO);
    if (!journal_) throw SimBusFileError{"cannot write the journal " + journal};
  }
}

SimBus::~SimBus() {
  if (journal_) std::fclose(journal_);
}

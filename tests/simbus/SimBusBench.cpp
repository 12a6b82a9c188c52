// How long register traffic through the simulated bus takes: I/O byte reads
// and writes (one transfer request each) and PLX EEPROM reads on both
// bridges. Run by hand: simbus_bench.exe [rounds]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlxCard.h"
#include "PlxEeprom.h"
#include "SimBusFixture.h"

namespace {

// Counter ticks divided by their frequency give seconds; only differences between two calls are
// used.
double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Asks for at most one record; null when the count is not exactly 1 or opening fails.
PlxCardHandle* OpenFirst(uint32_t vendorId, uint32_t deviceId, uint32_t subsystem) {
  PlxCardRecord record;
  if (P9080_CountCards(vendorId, deviceId, subsystem, 1, &record) != 1) return nullptr;
  PlxCardHandle* handle = nullptr;
  return P9080_Open(&handle, false, &record) ? handle : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument gives the rounds; a non-number makes atoi return 0, which is raised to 1.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (rounds < 1) rounds = 1;
  // One Other device with a 256-byte I/O range at Bar0, and two TQ31 cards, one for each bridge.
  SimBusFile bus(SimBusFile::Text({"Kind=Other\nVendorId=0x1234\nDeviceId=0x0001\nBar0=io 256",
                                   "Kind=TQ31\nBridge=9080", "Kind=TQ31\nBridge=9056"}));
  PlxCardHandle* other = OpenFirst(0x1234, 0x0001, 0);
  PlxCardHandle* card9080 = OpenFirst(0x10B5, 0x9080, 0x0310B00B);
  PlxCardHandle* card9056 = OpenFirst(0x10B5, 0x9056, 0x0310B00B);
  if (!other || !card9080 || !card9056) {
    std::printf("simulated bus not usable: %s\n", PlxLastErrorText);
    return 1;
  }
  double start = Now();
  unsigned sum = 0;
  for (int i = 0; i < rounds; ++i) {
    // Offsets cycle through the 256 bytes of the I/O range, so every access stays inside it; the
    // sum of the reads is printed as a checksum.
    P9080_WriteByte(other, 0, static_cast<uint32_t>(i & 0xFF), static_cast<uint8_t>(i));
    sum += P9080_ReadByte(other, 0, static_cast<uint32_t>(i & 0xFF));
  }
  double ioSeconds = Now() - start;
  // Each round does one write and one read, so the time per access divides by twice the rounds.
  std::printf("I/O byte access: %d writes and %d reads in %.3f s, %.2f us each (checksum %u)\n", rounds, rounds,
              ioSeconds, ioSeconds * 1e6 / (2.0 * rounds), sum);

  uint16_t words[64];
  for (PlxCardHandle* card : {card9080, card9056}) {
    const int reads = 20;
    start = Now();
    for (int i = 0; i < reads; ++i) ReadPlxEepromWords(card, 64, words);
    // Average time of one 64-word read on this card.
    double seconds = (Now() - start) / reads;
    std::printf("PLX EEPROM, %s: 64 words in %.2f ms\n", card == card9080 ? "PCI 9080" : "PCI 9056",
                seconds * 1e3);
  }
  // Every handle is closed, which the fixture requires before a later bus file can build a new
  // bus.
  P9080_Close(&card9056);
  P9080_Close(&card9080);
  P9080_Close(&other);
  return 0;
}

// A stand-in for TQ31DLL.dll that the binding loads from a test's start
// folder. TQ31_FAKE_CARDS = "count flags flags ..." gives the card count and,
// per card, the two channel flags as two digits ("11" both channels, "12"
// channel 1 flagged 2, "01" no channel 0). FakeBitsyncCalls counts the calls
// of the eight bit synchronizer exports.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "Tq31Api.h"

namespace {
LONG bitsyncCalls = 0;
bool Count() {
  InterlockedIncrement(&bitsyncCalls);
  return true;
}
}  // namespace

extern "C" {

int TQ31_API Tq31ApiOpen(uint8_t*, int* cardCount, int channel0Present[8], int channel1Present[8]) {
  char text[256] = "";
  GetEnvironmentVariableA("TQ31_FAKE_CARDS", text, sizeof text);
  std::istringstream in(text);
  int count = 0;
  in >> count;
  *cardCount = count;
  std::string flags;
  for (int card = 0; card < 8 && in >> flags; ++card) {
    channel0Present[card] = flags.size() > 0 ? flags[0] - '0' : 0;
    channel1Present[card] = flags.size() > 1 ? flags[1] - '0' : 0;
  }
  return 0;
}
void TQ31_API Tq31ApiClose() {}
int TQ31_API Tq31ApiGetIrigStatus(int, int* status) {
  *status = 4;
  return 0;
}
int TQ31_API Tq31ApiGetIrigNowtime(int, double* seconds) {
  *seconds = 12.5;
  return 0;
}
int TQ31_API Tq31ApiLoadIrigSetup(int, IrigSetupRecord*) { return 0; }
bool TQ31_API ReadTq31LaFspEsnoStatus(int, int, Tq31LaFspEsnoStatus*) { return Count(); }
bool TQ31_API ReadTq31VoltsStatus(int, int, Tq31VoltsStatus*) { return Count(); }
bool TQ31_API ReadTq31CurrentSetupStatus(int, int, Tq31CurrentSetupStatus*) { return Count(); }
bool TQ31_API ReadTq31RxBertStatus(int, int, Tq31RxBertStatus*) { return Count(); }
bool TQ31_API ReadTq31ExtendedStatus(int, int, Tq31ExtendedStatus*) { return Count(); }
bool TQ31_API ReadTq31GpioStatus(int, Tq31GpioSetup*) { return Count(); }
bool TQ31_API SetTq31GpioSetup(int, const Tq31GpioSetup*) { return Count(); }
bool TQ31_API SetTq31Setup(int, int, const Tq31ChannelSetup*) { return Count(); }
int TQ31_API FakeBitsyncCalls() { return static_cast<int>(bitsyncCalls); }
}

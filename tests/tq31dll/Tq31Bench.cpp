// Times TQ31DLL.dll against the simulated TQ31 card: the library load, one
// SetTq31Setup, one ReadTq31ExtendedStatus and one IRIG time read, each beside
// the floor that the library's specified sleeps impose (2 ms after every
// daughter-card register access, 1 ms after every empty poll).
//
//   tq31dll_bench.exe [rounds]      (run under Wine from the bin folder)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Tq31LibraryFixture.h"

namespace {

constexpr double kRegisterMs = 2.0;
constexpr double kPollMs = 3.0;                   // a status read and the 1 ms sleep of an empty poll
constexpr double kByteSentMs = 2 * kRegisterMs;   // status read, data write
constexpr double kByteTakenMs = 2 * kRegisterMs;  // status read, data read (timed mode)
constexpr double kEmptyFlushMs = 40 * kPollMs;    // the read that finds the FIFO empty

double FrameMs(int dataBytes) { return (6 + dataBytes) * kByteSentMs; }

// Untimed exchange as the Parts pace it: the frame, one status poll that finds
// the reply, then the reply bytes read back to back.
double UntimedMs(int requestBytes, int replyBytes) {
  return FrameMs(requestBytes) + kRegisterMs + (6 + replyBytes) * kRegisterMs;
}

double TimedMs(int requestBytes, int replyBytes) { return FrameMs(requestBytes) + (6 + replyBytes) * kByteTakenMs; }

// One card with a daughter card that answers at once.
double CardLoadMs() {
  const double eeproms = 1 + 1;
  const double probe = 2 * kRegisterMs + kEmptyFlushMs + TimedMs(0, 0);
  const double pingLeftover = 9 * kByteTakenMs + kEmptyFlushMs;
  const double bringUp = 2 * kRegisterMs + pingLeftover + 6 * TimedMs(6, 4);
  return eeproms + probe + bringUp;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double NowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * count.QuadPart / frequency.QuadPart;
}

void Report(const char* what, double floorMs, const std::vector<double>& samples) {
  const double median = Median(samples);
  if (floorMs > 0)
    std::printf("%-26s floor %8.1f ms   median %8.1f ms   ratio %5.2f\n", what, floorMs, median, median / floorMs);
  else
    std::printf("%-26s floor %8.1f ms   median %8.3f ms\n", what, floorMs, median);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Tq31LibraryFixture lib("bench", {Tq31Card(4), Tq31Card(5, {"SingleChannel=1"})});

  std::vector<double> loads, setups, extendeds, irigs;
  for (int round = 0; round < rounds; ++round) {
    const double start = NowMs();
    if (!lib.Load()) {
      std::fprintf(stderr, "TQ31DLL.dll did not load or lacks an export\n");
      return 1;
    }
    loads.push_back(NowMs() - start);

    int count = 0, channel0[8] = {}, channel1[8] = {};
    uint8_t reserved = 0;
    lib.api.Tq31ApiOpen(&reserved, &count, channel0, channel1);
    if (count != 2 || !channel0[0]) {
      std::fprintf(stderr, "expected two cards, found %d\n", count);
      return 1;
    }
    Tq31ChannelSetup setup = {};
    setup.Bitrate = 5000000;
    Tq31ExtendedStatus extended;
    IrigSetupRecord irig = {};
    irig.SourceExternal = 1;
    lib.api.Tq31ApiLoadIrigSetup(0, &irig);
    double seconds = 0;

    double t = NowMs();
    const bool setupOk = lib.api.SetTq31Setup(0, 1, &setup);
    setups.push_back(NowMs() - t);
    t = NowMs();
    const bool extendedOk = lib.api.ReadTq31ExtendedStatus(0, 0, &extended);
    extendeds.push_back(NowMs() - t);
    t = NowMs();
    const int irigResult = lib.api.Tq31ApiGetIrigNowtime(0, &seconds);
    irigs.push_back(NowMs() - t);
    if (!setupOk || !extendedOk || irigResult != 0) {
      std::fprintf(stderr, "an operation failed (set-up %d, extended %d, IRIG %d)\n", setupOk, extendedOk,
                   irigResult);
      return 1;
    }
    lib.Unload();
  }

  std::printf("TQ31DLL.dll against the simulated bus, two cards, %d rounds\n", rounds);
  Report("library load (2 cards)", 2 * CardLoadMs(), loads);
  Report("SetTq31Setup", UntimedMs(20, 0), setups);
  Report("ReadTq31ExtendedStatus", UntimedMs(1, 13), extendeds);
  Report("Tq31ApiGetIrigNowtime", 0.0, irigs);  // no sleep on this path
  return 0;
}

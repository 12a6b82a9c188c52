// Times TQ31DLL.dll against the simulated TQ31 card: the library load, one
// SetTq31Setup, one ReadTq31ExtendedStatus and one IRIG time read, each beside
// the floor that the library's specified sleeps impose (2 ms after every
// daughter-card register access, 1 ms after every empty poll), and the
// slowest status read a card can cause beside the bound of its wait.
//
//   tq31dll_bench.exe [rounds]      (run under Wine from the bin folder)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Tq31LibraryFixture.h"

namespace {

// The sleeps of an operation, counted by length: a floor is their sum.
struct Sleeps {
  int twoMs = 0;
  int oneMs = 0;
  Sleeps operator+(const Sleeps& o) const { return {twoMs + o.twoMs, oneMs + o.oneMs}; }
  Sleeps operator*(int n) const { return {twoMs * n, oneMs * n}; }
  double Ms(double two, double one) const { return twoMs * two + oneMs * one; }
};

const Sleeps kRegister = {1, 0};       // after every daughter-card register access
const Sleeps kEmptyPoll = {1, 1};      // a status read and the 1 ms of a poll that finds nothing
const Sleeps kByte = kRegister * 2;    // status read and data read or write
const Sleeps kEmptyRead = kEmptyPoll * 40;  // the read that finds the FIFO empty

Sleeps Frame(int dataBytes) { return kByte * (6 + dataBytes); }

// Untimed exchange as the Parts pace it: the frame, one status poll that finds
// the reply, then the reply bytes read back to back.
Sleeps Untimed(int requestBytes, int replyBytes) {
  return Frame(requestBytes) + kRegister + kRegister * (6 + replyBytes);
}

Sleeps Timed(int requestBytes, int replyBytes) { return Frame(requestBytes) + kByte * (6 + replyBytes); }

// One card with a daughter card that answers at once. The ping's reply is
// read whole (its 9 status bytes dropped), so the flush after it finds the
// FIFO empty.
Sleeps CardLoad() {
  const Sleeps eeproms = {0, 2};
  const Sleeps probe = kRegister * 2 + kEmptyRead + Timed(0, 9);
  const Sleeps bringUp = kRegister * 2 + kEmptyRead + Timed(6, 4) * 6;
  return eeproms + probe + bringUp;
}

// The longest an untimed exchange can hold its caller: 40 empty polls for the
// first reply byte and 40 for all the rest together, besides the frame and
// the bytes themselves.
Sleeps UntimedBound(int requestBytes, int replyBytes) {
  return Frame(requestBytes) + kEmptyPoll * 80 + kRegister * (6 + replyBytes);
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

// What Sleep(ms) really takes here, on average.
double MeasureSleepMs(DWORD ms) {
  constexpr int kCalls = 200;
  const double start = NowMs();
  for (int i = 0; i < kCalls; ++i) Sleep(ms);
  return (NowMs() - start) / kCalls;
}

double g_sleep2Ms = 2.0, g_sleep1Ms = 1.0;

// Beside the floor of the nominal sleeps, the floor of the same sleeps as
// this system's Sleep really takes them.
void Report(const char* what, const Sleeps& sleeps, const std::vector<double>& samples) {
  const double median = Median(samples);
  const double nominal = sleeps.Ms(2.0, 1.0);
  const double measured = sleeps.Ms(g_sleep2Ms, g_sleep1Ms);
  if (nominal > 0)
    std::printf("%-24s floor %7.1f ms  (with this Sleep %7.1f)  median %7.1f ms  ratio %4.2f  (%4.2f)\n", what,
                nominal, measured, median, median / nominal, median / measured);
  else
    std::printf("%-24s floor %7.1f ms                          median %7.3f ms\n", what, nominal, median);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The third card answers its extended status at the last of the 40 polls
  // and then lets every further byte wait 3 polls: the slowest reply that
  // still starts in time, given up when the rest outlasts its budget.
  Tq31LibraryFixture lib("bench", {Tq31Card(4), Tq31Card(5, {"SingleChannel=1"}),
                                   Tq31Card(6, {"LateReplyPolls=39", "LateReplyOpcode=0x2005",
                                                "SlowReplyBytePolls=3", "SlowReplyOpcode=0x2005"})});

  std::vector<double> loads, setups, extendeds, irigs, slowest;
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
    if (count != 3 || !channel0[0]) {
      std::fprintf(stderr, "expected three cards, found %d\n", count);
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
    t = NowMs();
    lib.api.ReadTq31ExtendedStatus(2, 0, &extended);  // fails: the reply outlasts its budget
    slowest.push_back(NowMs() - t);
    if (!setupOk || !extendedOk || irigResult != 0) {
      std::fprintf(stderr, "an operation failed (set-up %d, extended %d, IRIG %d)\n", setupOk, extendedOk,
                   irigResult);
      return 1;
    }
    lib.Unload();
  }

  g_sleep2Ms = MeasureSleepMs(2);
  g_sleep1Ms = MeasureSleepMs(1);
  std::printf("TQ31DLL.dll against the simulated bus, three cards, %d rounds; Sleep(2) takes %.2f ms, Sleep(1) %.2f ms\n",
              rounds, g_sleep2Ms, g_sleep1Ms);
  Report("library load (3 cards)", CardLoad() * 3, loads);
  Report("SetTq31Setup", Untimed(20, 0), setups);
  Report("ReadTq31ExtendedStatus", Untimed(1, 13), extendeds);
  Report("Tq31ApiGetIrigNowtime", Sleeps(), irigs);  // no sleep on this path
  // Against the bound rather than a floor: the ratio stays below 1.
  Report("slowest extended status", UntimedBound(1, 13), slowest);
  return 0;
}

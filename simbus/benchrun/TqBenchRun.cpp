// The test bench's run: loads both card libraries from this folder against
// the simulated bus named by TQ_SIMULATED_BUS, as the operator programs load
// them, sends each card an IRIG and a bit synchronizer set-up, polls its
// status a few times and prints what the cards report. The libraries write
// their own logs (TQ31DLL.Log, TQ27DLL.Log) into the current folder.
#include <windows.h>

#include <cstdio>

#include "Tq27Api.h"
#include "Tq31Api.h"

namespace {

// Fetches an export by name; the library's own header gives its type.
template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& fn) {
  // GetProcAddress returns a generic FARPROC, and the cast through void* turns it into the pointer
  // type Fn declared from the header. A missing export leaves fn null, prints its name and returns
  // false.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!fn) std::printf("  missing export %s\n", name);
  return fn != nullptr;
}

// The stringized identifier is both the export name and the local pointer to fill, so each local
// pointer in the run functions must carry exactly its export's name.
#define BIND(module, name) Bind(module, #name, name)

// Seconds of the year as the log shows them: day:hh:mm:ss.ssssss.
void PrintYearTime(double seconds) {
  // Splits by truncation. For 90061.5 seconds: day 1 leaves 3661.5, hours 1 leaves 61.5, minutes 1
  // leaves 1.5, printed as 001:01:01:01.500000.
  const int day = static_cast<int>(seconds / 86400.0);
  double rest = seconds - day * 86400.0;
  const int hours = static_cast<int>(rest / 3600.0);
  rest -= hours * 3600.0;
  const int minutes = static_cast<int>(rest / 60.0);
  std::printf("%03d:%02d:%02d:%09.6f", day, hours, minutes, rest - minutes * 60.0);
}

// Every export is bound before any call. One missing export ends the TQ31 run as a single failure,
// without opening the library.
int RunTq31(HMODULE module) {
  // Each local takes the type of the header's declaration. The global-scope qualifier makes
  // decltype name the header's function and not the local being declared.
  decltype(&::Tq31ApiOpen) Tq31ApiOpen;
  decltype(&::Tq31ApiClose) Tq31ApiClose;
  decltype(&::Tq31ApiLoadIrigSetup) Tq31ApiLoadIrigSetup;
  decltype(&::Tq31ApiGetIrigStatus) Tq31ApiGetIrigStatus;
  decltype(&::Tq31ApiGetIrigNowtime) Tq31ApiGetIrigNowtime;
  decltype(&::SetTq31Setup) SetTq31Setup;
  decltype(&::ReadTq31CurrentSetupStatus) ReadTq31CurrentSetupStatus;
  decltype(&::ReadTq31VoltsStatus) ReadTq31VoltsStatus;
  decltype(&::ReadTq31ExtendedStatus) ReadTq31ExtendedStatus;
  if (!BIND(module, Tq31ApiOpen) || !BIND(module, Tq31ApiClose) || !BIND(module, Tq31ApiLoadIrigSetup) ||
      !BIND(module, Tq31ApiGetIrigStatus) || !BIND(module, Tq31ApiGetIrigNowtime) || !BIND(module, SetTq31Setup) ||
      !BIND(module, ReadTq31CurrentSetupStatus) || !BIND(module, ReadTq31VoltsStatus) ||
      !BIND(module, ReadTq31ExtendedStatus))
    return 1;

  uint8_t reserved = 0;
  int count = 0, channel0[8] = {}, channel1[8] = {};
  // The return value is ignored. If opening fails, count stays 0 and the card loop does not run.
  // The two arrays get one flag per card, and the channel loop reads them. They hold eight cards.
  Tq31ApiOpen(&reserved, &count, channel0, channel1);
  std::printf("TQ31DLL: %d card(s)\n", count);
  int failures = 0;
  for (int card = 0; card < count; ++card) {
    IrigSetupRecord irig = {};
    // Only the external-source flag is set; every other field of the record stays zero.
    irig.SourceExternal = 1;
    const int irigResult = Tq31ApiLoadIrigSetup(card, &irig);
    int irigStatus = -1;
    double now = 0;
    Tq31ApiGetIrigStatus(card, &irigStatus);
    const int timeResult = Tq31ApiGetIrigNowtime(card, &now);
    std::printf("  Card %d: IRIG set-up %d, status %d, time ", card + 1, irigResult, irigStatus);
    // The time is printed only when the now-time call returns zero; any other result is shown as
    // its code.
    if (timeResult == 0) PrintYearTime(now); else std::printf("(code %d)", timeResult);
    std::printf("\n");
    // The bool converts to 0 or 1, so each failed IRIG set-up adds one.
    failures += irigResult != 0;
    for (int channel = 0; channel < 2; ++channel) {
      // Skips a channel whose flag for this card is zero.
      if (!(channel == 0 ? channel0[card] : channel1[card])) continue;
      Tq31ChannelSetup setup = {};
      // Channel 0 asks for 5,000,000 and channel 1 for 6,000,000, so the printed read-back rate
      // shows which channel's set-up came back.
      setup.Bitrate = 5000000 + channel * 1000000;
      setup.LoopBw = 2;
      Tq31CurrentSetupStatus current = {};
      Tq31VoltsStatus volts = {};
      Tq31ExtendedStatus extended = {};
      const bool sent = SetTq31Setup(card, channel, &setup);
      const bool readBack = ReadTq31CurrentSetupStatus(card, channel, &current);
      const bool voltsOk = ReadTq31VoltsStatus(card, channel, &volts);
      const bool extendedOk = ReadTq31ExtendedStatus(card, channel, &extended);
      std::printf("    Channel %d: set-up %s, read back %s (bit rate %d), voltages %s, extended status %s\n",
                  channel + 1, sent ? "sent" : "FAILED", readBack ? "ok" : "FAILED", current.Bitrate,
                  voltsOk ? "ok" : "FAILED", extendedOk ? "ok" : "FAILED");
      // A channel adds at most one failure, however many of its four calls fail.
      failures += !sent || !readBack || !voltsOk || !extendedOk;
    }
  }
  // Close is called after all cards, even when count is zero.
  Tq31ApiClose();
  return failures;
}

int RunTq27(HMODULE module) {
  decltype(&::Tq27ApiOpen) Tq27ApiOpen;
  decltype(&::Tq27ApiClose) Tq27ApiClose;
  decltype(&::Tq27ApiLoadIrigSetup) Tq27ApiLoadIrigSetup;
  decltype(&::Tq27ApiGetIrigStatus) Tq27ApiGetIrigStatus;
  decltype(&::Tq27ApiLoadBitsyncSetup) Tq27ApiLoadBitsyncSetup;
  decltype(&::Tq27ApiGetBitsyncStatus) Tq27ApiGetBitsyncStatus;
  decltype(&::Tq27ApiGetBitsyncProgrammedBitRate) Tq27ApiGetBitsyncProgrammedBitRate;
  decltype(&::Tq27ApiGetBitsyncOptions) Tq27ApiGetBitsyncOptions;
  // As in RunTq31, all exports are bound first, and a missing one returns a single failure.
  if (!BIND(module, Tq27ApiGetBitsyncOptions) || !BIND(module, Tq27ApiOpen) || !BIND(module, Tq27ApiClose) || !BIND(module, Tq27ApiLoadIrigSetup) ||
      !BIND(module, Tq27ApiGetIrigStatus) || !BIND(module, Tq27ApiLoadBitsyncSetup) ||
      !BIND(module, Tq27ApiGetBitsyncStatus) || !BIND(module, Tq27ApiGetBitsyncProgrammedBitRate))
    return 1;

  // Indexed by the lock value from the status call. Both 2 and 3 print LOCK, and any value outside
  // 0..5 prints "?".
  static const char* const kLockNames[] = {"NOCLK_NOSIG", "SEARCH", "LOCK", "LOCK", "ERROR", "DOES NOT EXIST"};
  uint8_t reserved = 0;
  int32_t count = 0, bitsyncOpened[8] = {}, secondFlag[8] = {};
  // On failure count stays 0 and no card is visited.
  Tq27ApiOpen(&reserved, &count, bitsyncOpened, secondFlag);
  std::printf("TQ27DLL: %d card(s)\n", count);
  int failures = 0;
  for (int32_t card = 0; card < count; ++card) {
    // The configuration read tells the library what the card can answer.
    uint8_t option20Mbit = 0, optionBert = 0;
    // For each card the options read comes before any set-up is loaded.
    const int32_t optionsResult = Tq27ApiGetBitsyncOptions(card, &option20Mbit, &optionBert);
    std::printf("  Card %d: options %d (20 Mbit/s %s, BERT %s)\n", card + 1, optionsResult, option20Mbit ? "yes" : "no",
                optionBert ? "yes" : "no");
    IrigSetupRecord irig = {};
    Tq27BitsyncSetup bitsync = {};
    bitsync.BitRate = 2000000;
    bitsync.LoopBandwidth = 2;
    // Unlike the TQ31 run, the IRIG record here is left all zeros.
    const int32_t irigResult = Tq27ApiLoadIrigSetup(card, &irig);
    const int32_t bitsyncResult = Tq27ApiLoadBitsyncSetup(card, &bitsync);
    // lock starts at 3, so a poll that never writes it prints LOCK.
    int32_t irigStatus = -1, lock = 3, rate = 0;
    Tq27ApiGetIrigStatus(card, &irigStatus);
    const int32_t rateResult = Tq27ApiGetBitsyncProgrammedBitRate(card, &rate);
    std::printf("    IRIG set-up %d, status %d; bit synchronizer set-up %d, programmed bit rate %d (code %d)\n",
                irigResult, irigStatus, bitsyncResult, rate, rateResult);
    // In b mode the library refreshes the lock status on every fourth poll
    // only, as the operator program's 200 ms timer reads it.
    for (int poll = 0; poll < 4; ++poll) {
      // Four polls, so at least one of them falls on the library's every-fourth-poll refresh.
      const int32_t result = Tq27ApiGetBitsyncStatus(card, &lock);
      std::printf("    status poll %d: %s (code %d)\n", poll + 1, lock >= 0 && lock <= 5 ? kLockNames[lock] : "?", result);
    }
    // Only the two set-up loads count as failures. The options, status and rate codes are only
    // printed.
    failures += irigResult != 0 || bitsyncResult != 0;
  }
  Tq27ApiClose();
  return failures;
}

// Loads one library, runs its sequence, unloads it; the result counts failures.
int RunLibrary(const char* file, int (*run)(HMODULE)) {
  // A load failure is reported with GetLastError, read before any other call, and counts as one
  // failure.
  HMODULE module = LoadLibraryA(file);
  if (!module) {
    std::printf("%s: cannot be loaded (error %lu)\n", file, GetLastError());
    return 1;
  }
  const int failures = run(module);
  // The library is freed after its run, so the two libraries are never loaded at the same time by
  // this program.
  FreeLibrary(module);
  return failures;
}

}  // namespace

int main() {
  char bus[MAX_PATH] = {};
  // A zero length from GetEnvironmentVariableA takes the not-set branch; the run goes on either
  // way.
  if (!GetEnvironmentVariableA("TQ_SIMULATED_BUS", bus, sizeof bus))
    std::printf("TQ_SIMULATED_BUS is not set: the libraries look for the WinDriver device.\n");
  else
    std::printf("Simulated bus: %s\n", bus);
  // TQ31 runs first, then TQ27, and their failure counts are added.
  int failures = RunLibrary("TQ31DLL.dll", RunTq31);
  failures += RunLibrary("TQ27DLL.dll", RunTq27);
  std::printf("%s\n", failures ? "Some requests failed: see TQ31DLL.Log and TQ27DLL.Log." : "All requests answered.");
  std::fflush(stdout);
  // The exit code is 1 if any request failed, otherwise 0.
  return failures ? 1 : 0;
}

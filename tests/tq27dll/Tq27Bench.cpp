// Times TQ27DLL.dll against the simulated card and prints each figure beside
// its floor: the sum of the protocol's own sleeps on that path, counted by
// running the same path in-process against the same card model.
//   tq27_bench [runs]      (run from the folder that holds TQ27DLL.dll)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CardRegisterPort.h"
#include "PlxCard.h"
#include "Tq27Api.h"
#include "Tq27Bitsync.h"
#include "irig/Tq38Irig.h"
#include "tq27card/Tq27CardModel.h"

namespace {

// Model that ModelRead and ModelWrite forward to. CountFloors points it at a local model, so it is
// only valid while CountFloors runs.
Tq27CardModel* countingModel = nullptr;
// Running total of the milliseconds the protocol asked to sleep. CountFloors zeroes it before each
// path and reads it straight after.
unsigned long long countedMs = 0;

// Port read callback: the handle is ignored and the register comes from whichever model
// countingModel points at.
uint8_t ModelRead(const PlxCardHandle*, int space, uint32_t offset) {
  return countingModel->ReadRegister(space, offset);
}
void ModelWrite(const PlxCardHandle*, int space, uint32_t offset, uint8_t value) {
  countingModel->WriteRegister(space, offset, value);
}
// Reports active for any handle and argument, so the counted path never takes an inactive branch.
bool Active(const PlxCardHandle*, int) { return true; }
// Adds the request to the total instead of sleeping, so counting the floors costs no wall time.
void CountSleep(unsigned ms) { countedMs += ms; }
void Clock(SYSTEMTIME* now) { GetLocalTime(now); }

// Per-path sleep totals in milliseconds, each compared by Print with the measured median of the
// same path.
struct Floors {
  double load, setup, status, irig;
};

// The one set-up used both for counting and for timing the DLL, so the floor and the measurement
// cover the same command stream.
Tq27BitsyncSetup BenchSetup() {
  Tq27BitsyncSetup s{};
  s.InputSource = 2;
  s.InputCode = 3;
  s.OutputCode = 3;
  s.LoopBandwidth = 2;
  s.BitRate = 1024000;
  return s;
}

// The sleeps the protocol itself asks for on each path, against the model.
Floors CountFloors() {
  // countingModel must point at this model before the port is swapped, because every port call
  // dereferences it.
  Tq27CardModel model({}, {});
  countingModel = &model;
  // The previous port is kept so it can be put back before the model goes out of scope.
  const CardRegisterPort previous = SetCardPort({ModelRead, ModelWrite, Active, CountSleep, Clock});
  PlxCardHandle handle{};
  Floors f{};
  countedMs = 0;
  // The load floor is the sum of the sleeps for both opens, IRIG first and then bitsync.
  tq38irigclass irig(0, 0);
  irig.OpenIrig(0, &handle, nullptr);
  tq27bitsyncclass bitsync;
  bitsync.OpenBitsync(0, &handle, nullptr);
  // Each path follows the same pattern: read the total into its field, then zero it so the next
  // path starts from nothing.
  f.load = static_cast<double>(countedMs);
  countedMs = 0;
  const Tq27BitsyncSetup setup = BenchSetup();
  bitsync.SendCompleteBitsyncSetup(&setup, false);
  f.setup = static_cast<double>(countedMs);
  countedMs = 0;
  int32_t status = 0;
  bitsync.GetBitsyncStatus(&status);
  f.status = static_cast<double>(countedMs);
  countedMs = 0;
  double seconds = 0;
  irig.GetIrigNowtime(&seconds);
  f.irig = static_cast<double>(countedMs);
  // Put the old port back; after this return, anything still reaching the port would otherwise
  // dereference the destroyed model.
  SetCardPort(previous);
  return f;
}

double NowMs() {
  // The counter frequency is queried once, on the first call, and reused by every later call.
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Takes a copy, so sorting leaves the caller's samples in order. For an even count it picks the
// upper middle, for example index 2 of 4 sorted values. main always collects at least one sample.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A zero floor would divide by zero, so that path prints a note instead of a ratio.
void Print(const char* what, double measured, double floor) {
  if (floor > 0)
    std::printf("%-26s %9.2f ms   floor %7.1f ms   ratio %5.2f\n", what, measured, floor, measured / floor);
  else
    std::printf("%-26s %9.2f ms   floor %7.1f ms   (no sleeps on this path)\n", what, measured, floor);
}

template <typename T>
T Bind(HMODULE module, const char* name) {
  // The address from GetProcAddress goes through void* into the requested function pointer type;
  // it is null when the name is not exported.
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 9 runs. A non-numeric, zero or negative argument becomes 1 through max(1, atoi).
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char folder[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, folder, MAX_PATH);
  std::string exeFolder(folder);
  // Cuts off the executable name at the last backslash or slash, leaving its folder.
  exeFolder = exeFolder.substr(0, exeFolder.find_last_of("\\/"));

  // Floors are counted in-process before the simulated bus is described or the DLL is loaded.
  const Floors floors = CountFloors();

  // One TQ27 card with the model's default behaviour on a bus of its own.
  const std::string work = exeFolder + "\\tq27bench";
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string busFile = work + "\\bus.ini";
  {
    // Truncated on each start, so the bus always holds exactly this one device.
    std::ofstream bus(busFile, std::ios::trunc);
    bus << "[SimulatedBus]\r\nDevices=1\r\n\r\n[Device1]\r\nKind=TQ27\r\nBridge=9080\r\nBus=2\r\nSlot=6\r\n";
  }
  // Set before the first LoadLibraryA, so every load in the loop sees the same bus file.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", busFile.c_str());
  // The working directory moves into the bench folder for the rest of the run.
  SetCurrentDirectoryA(work.c_str());

  std::vector<double> loads, setups, statuses, irigs;
  const std::string dll = exeFolder + "\\TQ27DLL.dll";
  for (int run = 0; run < runs; ++run) {
    // The load figure covers the LoadLibraryA call alone.
    double start = NowMs();
    HMODULE module = LoadLibraryA(dll.c_str());
    loads.push_back(NowMs() - start);
    if (!module) {
      std::fprintf(stderr, "cannot load %s\n", dll.c_str());
      return 1;
    }
    auto open = Bind<decltype(&Tq27ApiOpen)>(module, "Tq27ApiOpen");
    auto loadSetup = Bind<decltype(&Tq27ApiLoadBitsyncSetup)>(module, "Tq27ApiLoadBitsyncSetup");
    auto getStatus = Bind<decltype(&Tq27ApiGetBitsyncStatus)>(module, "Tq27ApiGetBitsyncStatus");
    auto getTime = Bind<decltype(&Tq27ApiGetIrigNowtime)>(module, "Tq27ApiGetIrigNowtime");
    uint8_t reserved = 0;
    int32_t count = 0, opened[8] = {}, second[8] = {};
    // Every run opens the card before any timing, and stops unless exactly one card opened with a
    // nonzero entry.
    open(&reserved, &count, opened, second);
    if (count != 1 || !opened[0]) {
      std::fprintf(stderr, "the simulated card did not open (count %d)\n", count);
      return 1;
    }
    Tq27BitsyncSetup setup = BenchSetup();
    start = NowMs();
    // Each timed window wraps a single export call; checking the results happens later, outside
    // the windows.
    const int32_t setupResult = loadSetup(0, &setup);
    setups.push_back(NowMs() - start);
    int32_t status = 0;
    start = NowMs();
    getStatus(0, &status);
    statuses.push_back(NowMs() - start);
    double seconds = 0;
    start = NowMs();
    const int32_t timeResult = getTime(0, &seconds);
    irigs.push_back(NowMs() - start);
    if (setupResult != 0 || timeResult != 0) {
      std::fprintf(stderr, "set-up %d, time %d\n", setupResult, timeResult);
      return 1;
    }
    // Freeing the module at the end of each run means every run's load starts from an unloaded
    // library.
    FreeLibrary(module);
  }
  // Prints the medians, so a single slow run in an odd count does not move the reported figure.
  std::printf("TQ27DLL against the simulated card, median of %d runs\n", runs);
  Print("library load", Median(loads), floors.load);
  Print("complete set-up load", Median(setups), floors.setup);
  Print("bitsync status read", Median(statuses), floors.status);
  Print("IRIG time read", Median(irigs), floors.irig);
  return 0;
}

/*
 * Lets the library's card register port reach a Tq27CardModel owned by the test bench. A
 * file-static pointer records the most recently constructed bench, and free functions forward
 * register reads and writes, the space-active flag, sleeps and PC clock readings through it.
 * Sleeps are only added to sleptMs. Each clock reading returns the bench's clock and then moves it
 * 50 ms on.
 */
#include "ModelBench.h"

#include <mutex>

#include "ErrorLog.h"
#include "LogStart.h"

namespace {

// Set by the ModelBench constructor and cleared by the destructor. The port functions dereference
// it without checking, so they may be called only while a bench exists.
ModelBench* current = nullptr;

uint8_t ReadByte(const PlxCardHandle*, int space, uint32_t offset) {
  return current->model.ReadRegister(space, offset);
}
void WriteByte(const PlxCardHandle*, int space, uint32_t offset, uint8_t value) {
  current->model.WriteRegister(space, offset, value);
}
bool SpaceActive(const PlxCardHandle*, int) { return current->spaceActive; }
void CountSleep(unsigned ms) { current->sleptMs += ms; }

void ScriptedClock(SYSTEMTIME* now) {
  *now = current->clock;
  FILETIME file;
  SystemTimeToFileTime(&current->clock, &file);
  ULARGE_INTEGER value{};
  value.LowPart = file.dwLowDateTime;
  value.HighPart = file.dwHighDateTime;
  // FILETIME counts 100 ns units, so 50 ms is 50 * 10000 = 500000 units, added to the 64-bit value
  // before it is split back into its two halves.
  value.QuadPart += 50ull * 10000;  // 50 ms in 100 ns units
  file.dwLowDateTime = value.LowPart;
  file.dwHighDateTime = value.HighPart;
  FileTimeToSystemTime(&file, &current->clock);
}

void Observe(const char* line) { CollectedLogLines().push_back(line); }

// One log for the whole test program, started on first use.
void EnsureLog() {
  static std::once_flag once;
  // The log is created once per process, with Observe as its line sink. Later benches only clear
  // the collected lines.
  std::call_once(once, [] { GlobalErrorLog = new qenerrorlog("TQ27UNIT.Log", Observe); });
}

}  // namespace

std::vector<std::string>& CollectedLogLines() {
  static std::vector<std::string> lines;
  return lines;
}

ModelBench::ModelBench(const Tq27ModelOptions& options, const SimIrigOptions& irig)
    : model(options, irig) {
  EnsureLog();
  // Lines logged by an earlier bench are dropped, so Logged and CountLogged see only this bench's
  // lines.
  ClearLog();
  clock.wYear = 2026;
  clock.wMonth = 1;
  clock.wDay = 9;
  clock.wHour = 7;
  clock.wMinute = 5;
  clock.wSecond = 2;
  clock.wMilliseconds = 900;
  current = this;
  // The port in place before this bench is kept and put back by the destructor.
  previous_ = SetCardPort(CardRegisterPort{ReadByte, WriteByte, SpaceActive, CountSleep, ScriptedClock});
}

ModelBench::~ModelBench() {
  SetCardPort(previous_);
  current = nullptr;
}

bool ModelBench::Logged(const std::string& text) const { return CountLogged(text) > 0; }

int ModelBench::CountLogged(const std::string& text) const {
  int count = 0;
  for (const std::string& line : CollectedLogLines())
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

void ModelBench::ClearLog() { CollectedLogLines().clear(); }

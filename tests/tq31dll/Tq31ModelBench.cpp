/*
 * Runs the library's card register port and clock against a simulated TQ31 card for as long as one
 * bench lives. The constructor points the port's byte reads and writes at the bench's model, and
 * points the clock source at a microsecond count that only sleeps advance. The destructor restores
 * both. Every line the error log writes is kept so that tests can search it.
 */
#include "Tq31ModelBench.h"

#include <mutex>

#include "ErrorLog.h"
#include "LogStart.h"

namespace {

// Set by the constructor and cleared by the destructor; the port callbacks dereference it, so they
// work only while a bench exists.
Tq31ModelBench* g_bench = nullptr;
// Counter reports this at a frequency of 1000000, so one count is one microsecond, and a 3 ms
// sleep adds 3000.
long long g_microseconds = 0;

uint8_t ReadByte(const PlxCardHandle*, int space, uint32_t offset) {
  return g_bench->model.ReadRegister(space, offset);
}
void WriteByte(const PlxCardHandle*, int space, uint32_t offset, uint8_t value) {
  g_bench->model.WriteRegister(space, offset, value);
}
bool SpaceActive(const PlxCardHandle*, int) { return true; }
void SleepMs(unsigned ms) { g_microseconds += 1000LL * ms; }
void LocalTime(SYSTEMTIME* now) { GetLocalTime(now); }

BOOL WINAPI Counter(LARGE_INTEGER* count) {
  count->QuadPart = g_microseconds;
  return TRUE;
}
BOOL WINAPI Frequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000;
  return TRUE;
}

// Every line the error log writes ends up here, and each new bench clears the list.
void Observe(const char* line) { Tq31ModelBench::LogLines().push_back(line); }

}  // namespace

std::vector<std::string>& Tq31ModelBench::LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

bool Tq31ModelBench::Logged(const std::string& text) {
  for (const std::string& line : LogLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

Tq31ModelBench::Tq31ModelBench(const Tq31ModelOptions& options) : model(options) {
  // One log for the whole test program, started on first use.
  static std::once_flag once;
  std::call_once(once, [] {
    if (!GlobalErrorLog) GlobalErrorLog = new qenerrorlog("TQ31UNIT.Log", Observe);
  });
  LogLines().clear();
  g_bench = this;
  // Each bench restarts the fake clock at 1000000 microseconds, which is 1 s.
  g_microseconds = 1000000;
  previousPort_ = SetCardPort(CardRegisterPort{ReadByte, WriteByte, SpaceActive, SleepMs, LocalTime});
  previousClock_ = TheClockSource;
  TheClockSource.counter = Counter;
  TheClockSource.frequency = Frequency;
}

Tq31ModelBench::~Tq31ModelBench() {
  SetCardPort(previousPort_);
  TheClockSource = previousClock_;
  g_bench = nullptr;
}

double Tq31ModelBench::NowMs() const { return g_microseconds / 1000.0; }

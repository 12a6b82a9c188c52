// Log throughput against a bare WriteFile of the same bytes under the same
// named mutex (alone, and with the log's other kernel calls), and heap
// allocations per line. Run by hand:
//   common_log_benchmark [lines]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Conversions.h"
#include "ErrorLog.h"

namespace {
volatile long long allocations = 0;
}

void* operator new(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<std::string> ReadLines(const char* path) {
  std::vector<std::string> lines;
  FILE* file = std::fopen(path, "rb");
  if (!file) return lines;
  std::string text;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  for (size_t start = 0, at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at + 2 - start));
  return lines;
}

// The bare loop of one variant: the log's kernel calls, step by step.
enum Variant { Bare, ClockMutex, Guard, ByteLock, Variants };

struct BareWriter {
  HANDLE mutex, clockMutex, guard;
  HANDLE files[Variants];

  void Write(int variant, const std::string& line) {
    HANDLE both[2] = {mutex, guard};
    if (variant == Guard) {
      if (WaitForMultipleObjects(2, both, TRUE, 100) != WAIT_OBJECT_0) return;
    } else if (WaitForSingleObject(mutex, 100) != WAIT_OBJECT_0) {
      return;
    }
    if (variant >= ClockMutex && WaitForSingleObject(clockMutex, 30) == WAIT_OBJECT_0) ReleaseMutex(clockMutex);
    OVERLAPPED region = {};
    region.Offset = 0xFFFFFFFE;
    region.OffsetHigh = 0x7FFFFFFF;
    HANDLE file = files[variant];
    if (variant == ByteLock) LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region);
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    if (variant == ByteLock) UnlockFileEx(file, 0, 1, 0, &region);
    if (variant == Guard) ReleaseMutex(guard);
    ReleaseMutex(mutex);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (count <= 0) count = 100000;
  const int rounds = count >= 5000 ? 50 : 1;
  const char* linesPath = "BenchmarkLines.Log";
  const char* logPath = "BenchmarkLog.Log";
  const char* barePaths[Variants] = {"BenchmarkBare0.Log", "BenchmarkBare1.Log", "BenchmarkBare2.Log",
                                     "BenchmarkBare3.Log"};

  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    texts.push_back("Bitsync status card 1 channel 2 poll number " + std::to_string(i) + " LOCK");

  // The bytes that the bare loops write: the same lines, as the log writes them.
  {
    qenerrorlog log(linesPath, nullptr);
    log.Write("warm-up", 0);
    for (int i = 0; i < count; ++i) log.Write(texts[static_cast<size_t>(i)], i);
    log.CloseFile();
  }
  std::vector<std::string> lines = ReadLines(linesPath);
  DeleteFileA(linesPath);
  if (lines.size() != static_cast<size_t>(count) + 1) {
    std::printf("log holds %u lines, expected %d\n", static_cast<unsigned>(lines.size()), count + 1);
    return 1;
  }

  std::string mutexName = "ERRORLOGGING_BenchmarkBare" + DoubleToFixedString(GetCurrentProcessId(), 12, 0);
  BareWriter bare = {CreateMutexA(nullptr, FALSE, mutexName.c_str()),
                     CreateMutexA(nullptr, FALSE, "TIMERCLASS_GETTIME_MUTEX_Benchmark"),
                     CreateMutexA(nullptr, FALSE, "TQLOG_APPEND_GUARD_Benchmark"), {}};
  for (int variant = Bare; variant < Variants; ++variant)
    bare.files[variant] = CreateFileA(barePaths[variant], GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);

  // Rounds of the log, then each bare variant, on the same slice of lines:
  // a shared machine's changing load falls on all of them alike. The bare
  // variants add the log's other kernel calls one by one (the clock's mutex,
  // then the append guard taken in one wait with the log mutex, as the log
  // takes it), to show where the time goes; last, for comparison, the guard
  // as a byte lock on the file, two calls per line.
  LARGE_INTEGER start, end;
  long long logAllocations = 0;
  double logSeconds = 0, bareSeconds[Variants] = {};
  qenerrorlog log(logPath, nullptr);
  log.Write("warm-up", 0);  // opens the file
  for (int round = 0; round < rounds; ++round) {
    int from = static_cast<int>(static_cast<long long>(count) * round / rounds);
    int to = static_cast<int>(static_cast<long long>(count) * (round + 1) / rounds);
    long long before = allocations;
    QueryPerformanceCounter(&start);
    for (int i = from; i < to; ++i) log.Write(std::move(texts[static_cast<size_t>(i)]), i);
    QueryPerformanceCounter(&end);
    logAllocations += allocations - before;
    logSeconds += Seconds(start, end);
    for (int variant = Bare; variant < Variants; ++variant) {
      QueryPerformanceCounter(&start);
      for (int i = from; i < to; ++i) bare.Write(variant, lines[static_cast<size_t>(i) + 1]);
      QueryPerformanceCounter(&end);
      bareSeconds[variant] += Seconds(start, end);
    }
  }
  log.CloseFile();
  for (int variant = Bare; variant < Variants; ++variant) {
    CloseHandle(bare.files[variant]);
    DeleteFileA(barePaths[variant]);
  }
  CloseHandle(bare.guard);
  CloseHandle(bare.clockMutex);
  CloseHandle(bare.mutex);
  size_t logLines = ReadLines(logPath).size();
  DeleteFileA(logPath);
  if (logLines != static_cast<size_t>(count) + 1) {
    std::printf("log holds %u lines, expected %d\n", static_cast<unsigned>(logLines), count + 1);
    return 1;
  }

  double logRate = count / logSeconds, bareRate = count / bareSeconds[Bare];
  double guardRate = count / bareSeconds[Guard];
  std::printf("lines                                  %d (in %d rounds)\n", count, rounds);
  std::printf("log  (qenerrorlog::Write)              %.0f lines/s\n", logRate);
  std::printf("bare (WriteFile in the named mutex)    %.0f lines/s\n", bareRate);
  std::printf("ratio log/bare                         %.1f %%\n", 100.0 * logRate / bareRate);
  std::printf("bare + clock mutex                     %.0f lines/s\n", count / bareSeconds[ClockMutex]);
  std::printf("bare + clock mutex + append guard      %.0f lines/s\n", guardRate);
  std::printf("ratio log/(bare + mutexes + guard)     %.1f %%\n", 100.0 * logRate / guardRate);
  std::printf("bare + clock mutex + byte lock         %.0f lines/s (the guard as a lock on the file)\n",
              count / bareSeconds[ByteLock]);
  std::printf("heap allocations                       %lld in the log loop (%.3f per line)\n", logAllocations,
              static_cast<double>(logAllocations) / count);
  return 0;
}

// Benchmark of Tq26P's poll (not a test): the real main window and card
// windows in this process, TQ27DLL.dll against four simulated TQ27 cards,
// every card window on its Link Analysis page for the given seconds.
// Prints per card the status reads and link-analysis passes against the
// cycle's own rates (four status reads and one pass a second), the timer's
// lateness, the CPU share and the time the close takes.
//   Tq26PBench.exe <seconds> [--no-journal]     (run from the bin folder)
// Without the bus journal (whose file writes are the test bench's, not the
// program's) the card model columns stay 0 and the CPU share is the
// program's, the simulated bus and cards included.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Forms.h"
#include "Tq26PGlobals.h"
#include "Tq27AppMainForm.h"
#include "Tq27MmiForm.h"
#include "progtq27unit.h"

namespace {

// Per-card call counters indexed by card 0 to 3. The counting wrappers bump them from whatever
// thread makes the card call, so they are atomic; the Micros totals add up call lengths over all
// cards.
std::atomic<int> g_statusReads[4];
std::atomic<int> g_bitReads[4];       // first group of a pass (built-in test bytes)
std::atomic<int> g_bitCountReads[4];  // second group (bit count)
std::atomic<long long> g_bitMicros{0};
std::atomic<long long> g_bitCountMicros{0};
std::atomic<long long> g_statusMicros{0};
// The library's own entry points, saved before the binding's table is pointed at the wrappers, so
// each wrapper can pass its call on.
decltype(&Tq27ApiGetBitsyncStatus) g_realStatus;
decltype(&Tq27ApiGetBIT) g_realBit;
decltype(&Tq27ApiGetLinkAnalysisBitCount) g_realBitCount;

// Seconds from the performance counter; only differences between two readings are used.
double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Counts a call of card and adds its length (the card lock wait included).
template <typename Call>
int32_t Timed(int32_t card, std::atomic<int>* counters, std::atomic<long long>& micros, Call call) {
  const double start = Now();
  const int32_t result = call();
  micros += static_cast<long long>((Now() - start) * 1e6);
  // A card number outside 0 to 3 is still timed and passed on but not counted, so the counter
  // arrays are never indexed out of range.
  if (card >= 0 && card < 4) ++counters[card];
  return result;
}

// Same signature and calling convention as the entry it replaces, so the binding's table can hold
// it in place of the library's function.
int32_t TQ27_CALL CountStatus(int32_t card, int32_t* status) {
  return Timed(card, g_statusReads, g_statusMicros, [&] { return g_realStatus(card, status); });
}
int32_t TQ27_CALL CountBit(int32_t card, char* a, char* b, char* c, char* d, char* e) {
  return Timed(card, g_bitReads, g_bitMicros, [&] { return g_realBit(card, a, b, c, d, e); });
}
int32_t TQ27_CALL CountBitCount(int32_t card, int32_t* count) {
  return Timed(card, g_bitCountReads, g_bitCountMicros, [&] { return g_realBitCount(card, count); });
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    // FILETIME counts 100 ns units, so the 64-bit value divided by 1e7 is seconds; kernel plus
    // user time covers all of the process's threads.
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Takes the vector by value, so sorting leaves the caller's samples alone; an empty vector gives
// 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank by truncation: with 11 values, p 0.5 picks index 5 and p 0.99 picks index 9 (9.9
  // cut down).
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

// The card model's view: command bytes written to card N's command register.
int CountCommands(const std::string& journal, int device, const char* value) {
  // When there is no journal, as with --no-journal, the stream fails, the loop reads nothing and
  // the count is 0.
  std::ifstream in(journal);
  const std::string prefix = "D" + std::to_string(device) + " W S3 000E " + value;
  int n = 0;
  // compare returns 0 when the line starts with the prefix, so each matching line adds 1.
  for (std::string line; std::getline(in, line);) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs shorter than 5 s are raised to 5; atoi gives 0 for a non-number, which also becomes 5;
  // with no argument the run is 60 s.
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  // Only an exact --no-journal as the second argument turns the journal off.
  const bool journalOn = !(argc > 2 && std::string(argv[2]) == "--no-journal");
  char bin[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, bin);
  const std::string work = std::string(bin) + "\\tq26p-bench";
  CreateDirectoryA(work.c_str(), nullptr);
  // Copies both libraries into the work folder, overwriting copies from an earlier run (FALSE
  // allows overwriting).
  for (const char* file : {"TQ27DLL.dll", "TqSimBus.dll"})
    CopyFileA((std::string(bin) + "\\" + file).c_str(), (work + "\\" + file).c_str(), FALSE);
  const std::string journal = work + "\\journal.txt";
  {
    std::ofstream bus(work + "\\bus.ini");
    // Four simulated TQ27 devices on bus 2, in slots 1 to 4; the Journal key is written only when
    // the journal is on.
    bus << "[SimulatedBus]\nDevices=4\n" << (journalOn ? "Journal=journal.txt\n" : "");
    for (int i = 1; i <= 4; ++i) bus << "\n[Device" << i << "]\nKind=TQ27\nBus=2\nSlot=" << i << "\nLockBits=3\n";
    std::ofstream pos(work + "Tq27Last.pos");
    // One saved position per card window, 240 pixels apart starting at left 20, each marked as
    // visible.
    for (int i = 0; i < 4; ++i)
      pos << "[Card Position Area CardNum_" << i << "]\nCard " << (i + 1) << "_left=" << (20 + 240 * i)
          << "\nCard " << (i + 1) << "_top=60\nCard " << (i + 1) << "_WasVisible=YES\n";
  }
  // The saved configuration and any old journal are removed, so every run starts alike and the
  // journal counts start from an empty file.
  DeleteFileA((work + "\\TQ26PCFG.CFG").c_str());
  DeleteFileA(journal.c_str());
  // The simulated bus reads the file just written; the current folder changes only after every
  // path has been built from the absolute work path.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", (work + "\\bus.ini").c_str());
  SetCurrentDirectoryA(work.c_str());

  Application->Initialize();
  Application->SetTitle("Tq27 Application");
  // release takes the form out of its owner; it is deleted by hand after the run so that its close
  // can be timed.
  TTq27AppMainForm* form = CreateForm<TTq27AppMainForm>().release();
  form->Show();
  // Anything other than four bound cards ends the run with code 1 before any table entry is
  // swapped.
  if (!CardBinding || CardBinding->CardCount() != 4) {
    std::printf("expected four cards, found %d\n", CardBinding ? CardBinding->CardCount() : -1);
    return 1;
  }
  // Saves the library's functions, then swaps in the counting wrappers, so from here every status
  // read and both groups of a pass go through Timed.
  g_realStatus = CardBinding->entries.pTq27ApiGetBitsyncStatus;
  g_realBit = CardBinding->entries.pTq27ApiGetBIT;
  g_realBitCount = CardBinding->entries.pTq27ApiGetLinkAnalysisBitCount;
  CardBinding->entries.pTq27ApiGetBitsyncStatus = CountStatus;
  CardBinding->entries.pTq27ApiGetBIT = CountBit;
  CardBinding->entries.pTq27ApiGetLinkAnalysisBitCount = CountBitCount;
  for (int card = 0; card < 4; ++card) {
    const Tq27CardSlot& slot = CardBinding->Slot(card);
    std::printf("card %d: extended inputs %d, BERT option %d, status %d\n", card + 1, slot.ExtendedInputs,
                slot.LinkAnalysis.OptionBert, CardWindows[card] ? CardWindows[card]->BitsyncStatus() : -1);
  }
  // Null entries stand for cards with no window and are skipped.
  for (TTq27MmiForm* window : CardWindows) {
    if (!window) continue;
    window->PageControl1->SetActivePage(window->TabSheetAnalysis);
    window->PageControl1Change(window->PageControl1);
  }
  // Journal counts taken before the measured run; they are subtracted at the end so that commands
  // from start-up stay out of the model columns.
  const int journalBefore[4] = {CountCommands(journal, 1, "E8"), CountCommands(journal, 2, "E8"),
                                CountCommands(journal, 3, "E8"), CountCommands(journal, 4, "E8")};
  const int journalCountBefore[4] = {CountCommands(journal, 1, "E2"), CountCommands(journal, 2, "E2"),
                                     CountCommands(journal, 3, "E2"), CountCommands(journal, 4, "E2")};

  // Every tick's time, through the timer's own handler.
  std::vector<double> ticks, tickLengths;
  // Wraps the form's timer handler: the lambda records each tick's start, calls the saved handler
  // and records its length in ms.
  TNotifyEvent poll = form->Timer5Hz.OnTimer;
  form->Timer5Hz.OnTimer = [&](TObject* sender) {
    const double at = Now();
    ticks.push_back(at);
    poll(sender);
    tickLengths.push_back((Now() - at) * 1000);
  };
  // Zeroes the counters after start-up so that only the timed run counts.
  for (int card = 0; card < 4; ++card) g_statusReads[card] = g_bitReads[card] = g_bitCountReads[card] = 0;
  const double start = Now();
  const double cpuStart = CpuSeconds();
  while (Now() - start < seconds) {
    // Wakes on any message or after 50 ms at most, so the timer ticks are served on this thread
    // while the run lasts.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  const double elapsed = Now() - start;
  const double cpu = CpuSeconds() - cpuStart;
  // The counts are copied before the close, so calls made while closing stay out of the rates.
  const int status[4] = {g_statusReads[0], g_statusReads[1], g_statusReads[2], g_statusReads[3]};
  const int bit[4] = {g_bitReads[0], g_bitReads[1], g_bitReads[2], g_bitReads[3]};
  const int bitCount[4] = {g_bitCountReads[0], g_bitCountReads[1], g_bitCountReads[2], g_bitCountReads[3]};

  // The close time covers both Close and deleting the form.
  const double closeStart = Now();
  form->Close();
  delete form;
  const double closeMs = (Now() - closeStart) * 1000;

  std::vector<double> lateness;
  // Lateness is each gap between consecutive ticks minus the 200 ms period: ticks at 0 s and 0.215
  // s give 15 ms.
  for (size_t i = 1; i < ticks.size(); ++i) lateness.push_back((ticks[i] - ticks[i - 1]) * 1000 - 200);
  std::printf("run %.1f s, four TQ27 cards, all card windows on Link Analysis\n", elapsed);
  std::printf("card  status/s  ratio   passes/s  ratio   model E8  model E2\n");
  for (int card = 0; card < 4; ++card) {
    // The ratios divide by the cycle's own rates, four status reads and one pass a second; the
    // pass rate adds the calls of both groups.
    const double statusRate = status[card] / elapsed;
    const double passRate = (bit[card] + bitCount[card]) / elapsed;
    std::printf("%4d  %8.2f  %5.3f   %8.2f  %5.3f   %8d  %8d\n", card + 1, statusRate, statusRate / 4.0, passRate,
                passRate / 1.0, CountCommands(journal, card + 1, "E8") - journalBefore[card],
                CountCommands(journal, card + 1, "E2") - journalCountBefore[card]);
  }
  std::printf("timer ticks %u, lateness against 200 ms: p50 %.1f ms, p99 %.1f ms\n",
              static_cast<unsigned>(ticks.size()), Percentile(lateness, 0.5), Percentile(lateness, 0.99));
  std::printf("tick handler length: p50 %.1f ms, p99 %.1f ms\n", Percentile(tickLengths, 0.5),
              Percentile(tickLengths, 0.99));
  int statusCalls = 0, bitCalls = 0, bitCountCalls = 0;
  for (int card = 0; card < 4; ++card) {
    statusCalls += status[card];
    bitCalls += bit[card];
    bitCountCalls += bitCount[card];
  }
  // Each mean checks for zero calls and prints 0.0 instead of dividing by zero.
  std::printf("mean call length: status %.1f ms, built-in test bytes %.1f ms, bit count %.1f ms\n",
              statusCalls ? g_statusMicros / 1000.0 / statusCalls : 0.0, bitCalls ? g_bitMicros / 1000.0 / bitCalls : 0.0,
              bitCountCalls ? g_bitCountMicros / 1000.0 / bitCountCalls : 0.0);
  // CPU seconds over wall seconds, so a process with several busy threads can show more than 100
  // %.
  std::printf("CPU %.2f %% of one core\n", 100.0 * cpu / elapsed);
  std::printf("close %.0f ms\n", closeMs);
  return 0;
}

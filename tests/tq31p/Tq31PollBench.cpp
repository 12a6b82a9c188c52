// Benchmark of Tq31P's polling (run by hand, not a test):
//   tq31p_bench.exe [seconds] [cards]    (default 60 s, 4 cards)
// Runs the real main window in this process against simulated TQ31 cards
// (TQ31DLL.dll and the simulated bus from this folder), with every card
// window open on its "Link Analysis 1" page, and prints the 2 ms tick's
// lateness, each card's reads per step as the card model received them
// against the scheduler's rates, and the process's CPU share. With 0 cards
// the library finds none and the program runs its two simulated cards: the
// timer and scheduler alone, without card exchanges.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "GenTimerThread.h"
#include "LogStart.h"
#include "ProgTq31Class.h"
#include "Tq31AppMainForm.h"
#include "Tq31Globals.h"
#include "Tq31MmiForm.h"

namespace {

int busCards = 4;
constexpr double kWarmUpSeconds = 5.0;

std::string Folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\'));
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Lines per opcode of each card's frame journal.
std::vector<std::map<std::string, int>> CountFrames(const std::string& run) {
  std::vector<std::map<std::string, int>> counts(busCards);
  for (int c = 0; c < busCards; ++c) {
    std::ifstream in(run + "\\frames-" + std::to_string(c + 1) + ".txt");
    std::string line;
    while (std::getline(in, line))
      if (line.size() >= 4) ++counts[c][line.substr(0, 4)];
  }
  return counts;
}

double CpuSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// Lateness of each tick handed to the user-interface thread: from the time
// it was due on the timer's clock to the start of its run.
std::vector<double> lateness;
int fastSteps = 0;
gentimerthread* timer = nullptr;
void NoteTick() { lateness.push_back((timer->Clock() - timer->TickDue()) * 1000.0); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  if (seconds < 5) seconds = 5;
  busCards = argc > 2 ? std::atoi(argv[2]) : 4;
  if (busCards < 0 || busCards > 4) busCards = 4;
  const bool simulation = busCards == 0;
  const int windows = simulation ? 2 : busCards;
  std::string bin = Folder();
  std::string run = bin + "\\tq31p-bench";
  CreateDirectoryA(run.c_str(), nullptr);
  CreateDirectoryA((run + "\\SYSTEM").c_str(), nullptr);
  CreateDirectoryA((run + "\\SYSTEM\\ERLOGS").c_str(), nullptr);
  for (const char* file : {"TQ31DLL.dll", "TqSimBus.dll"})
    CopyFileA((bin + "\\" + file).c_str(), (run + "\\" + file).c_str(), FALSE);
  std::string bus = "[SimulatedBus]\r\nDevices=" + std::to_string(busCards) + "\r\n";
  std::string places;
  for (int c = 0; c < windows; ++c) {
    std::string n = std::to_string(c + 1);
    DeleteFileA((run + "\\frames-" + n + ".txt").c_str());
    if (!simulation)
      bus += "[Device" + n + "]\r\nKind=TQ31\r\nBridge=9056\r\nBus=3\r\nSlot=" + std::to_string(c + 1) +
           "\r\nFrameJournal=" + run + "\\frames-" + n + ".txt\r\n";
    places += "[Card Position Area CardNum_" + std::to_string(c) + "]\r\nCard " + n + "_left=" +
              std::to_string(20 + 440 * (c % 2)) + "\r\nCard " + n + "_top=" + std::to_string(60 + 40 * c) +
              "\r\nCard " + n + "_WasVisible=YES\r\n";
  }
  WriteText(run + "\\bus.ini", bus);
  WriteText(run + "Tq31Last.pos", places);
  DeleteFileA((run + "\\TQ31CFG.CFG").c_str());
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", (run + "\\bus.ini").c_str());
  SetCurrentDirectoryA(run.c_str());

  Application->Initialize();
  Application->SetTitle("Tq31 Application");
  TTq31AppMainForm* form = CreateForm<TTq31AppMainForm>().release();
  form->Show();  // the start-up runs on the first show
  if (CardBinding == nullptr || CardBinding->CardCount() != windows || CardBinding->Simulating() != simulation) {
    std::printf("expected %d TQ31 cards, the program has %d\n", windows, CardBinding ? CardBinding->CardCount() : -1);
    return 1;
  }
  for (int c = 0; c < windows; ++c) {
    if (TTq31MmiForm* window = CardWindows[c]) {
      window->PageControl1->SetActivePage(window->TabSheetAnalysis1);
      window->PageControl1Change(nullptr);
    }
  }
  std::function<void()> serve = form->Scheduler().ServeCardWindows;
  form->Scheduler().ServeCardWindows = [serve] {
    ++fastSteps;
    serve();
  };

  auto pumpUntil = [](double end) {
    while (MonotonicSeconds() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Application->ProcessMessages();
      CheckSynchronize();
    }
  };
  pumpUntil(MonotonicSeconds() + kWarmUpSeconds);

  auto before = CountFrames(run);
  lateness.clear();
  fastSteps = 0;
  timer = form->TimerThread();
  form->TickObserver = NoteTick;
  double cpuStart = CpuSeconds();
  double start = MonotonicSeconds();
  pumpUntil(start + seconds);
  double wall = MonotonicSeconds() - start;
  double cpu = CpuSeconds() - cpuStart;
  form->TickObserver = nullptr;
  auto after = CountFrames(run);
  form->Close();
  Application->ProcessMessages();

  if (simulation)
    std::printf("Tq31P poll benchmark: no card (the program's simulation, two card windows, no card exchanges), %.1f s\n",
                wall);
  else
    std::printf("Tq31P poll benchmark: %d simulated TQ31 cards, every card window open on Link Analysis 1, %.1f s\n",
                busCards, wall);
  std::printf("2 ms tick lateness (due to run): p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%zu ticks handed over, %.1f per s)\n",
              Percentile(lateness, 0.50), Percentile(lateness, 0.99),
              lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()), lateness.size(),
              lateness.size() / wall);
  struct Read {
    const char* opcode;
    const char* name;
    double perSecond;  // the scheduler's rate per card
  } reads[] = {{"2001", "voltages (1.0 s step, channel 0's turn)", 0.5},
               {"2003", "receive BERT, channel 0 (1.0 s step, page shown)", 0.5},
               {"2000", "FSP/Es/No (0.5 s step, channel 0's turn)", 1.0},
               {"2005", "extended status, both channels (0.5 s step)", 2.0}};
  double worst = 1.0;
  for (int c = 0; c < busCards; ++c) {
    std::printf("card %d:\n", c + 1);
    for (const Read& r : reads) {
      double rate = (after[c][r.opcode] - before[c][r.opcode]) / wall;
      double ratio = rate / r.perSecond;
      worst = std::max(worst, std::max(ratio, 1.0 / (ratio > 0 ? ratio : 1e-9)));
      std::printf("  %-50s %6.3f /s   scheduler %5.2f /s   ratio %5.3f\n", r.name, rate, r.perSecond, ratio);
    }
  }
  double fastRate = fastSteps / wall;
  worst = std::max(worst, std::max(fastRate / 10.0, 10.0 / (fastRate > 0 ? fastRate : 1e-9)));
  std::printf("IRIG poll and redraw (0.1 s step, counted in the program): %.2f /s   scheduler 10.00 /s   ratio %.3f\n",
              fastRate, fastRate / 10.0);
  std::printf("CPU: %.2f s in %.1f s = %.2f %% of one core (this process; Wine's server not counted)\n", cpu, wall,
              100.0 * cpu / wall);
  std::printf("largest deviation of a rate from the scheduler's: %.1f %%\n", (worst - 1.0) * 100.0);
  delete form;
  return 0;
}

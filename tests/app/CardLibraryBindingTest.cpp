// The card binding base: which port answers a call, the export binding by
// name, and the close at unload.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CardLibraryBinding.h"
#include "ExportBinder.h"

namespace {

// Counts SampleClose calls; the unload test resets it before checking.
int g_closes = 0;
void SampleClose() { ++g_closes; }
int SampleOpen() { return 1; }

// Bind's order matters: the binder stops at the first missing required export, so entries after it
// are never looked up.
struct SampleEntries {
  void (*Close)() = nullptr;
  int (*Open)() = nullptr;
  int (*Extra)() = nullptr;
  int (*Late)() = nullptr;
  void Bind(ExportBinder& bind) {
    bind(Close, "SampleClose");
    bind.Optional(Extra, "SampleExtra");
    // The lookup uses the first name; the third argument is the name reported when it is missing,
    // as the ExportBinder test shows.
    bind(Open, "SampleOpen", "SampleOpenCb");
    bind(Late, "SampleLate");
  }
};

class AskPort {
 public:
  virtual ~AskPort() = default;
  virtual bool Ask(int card, int& answer) = 0;
};

// Answers base plus card and counts calls, so a test can tell which port answered: the library
// port adds 10, the simulation port 20.
class AnswerPort : public AskPort {
 public:
  explicit AnswerPort(int base) : base_(base) {}
  bool Ask(int card, int& answer) override {
    ++calls;
    answer = base_ + card;
    return true;
  }
  int calls = 0;

 private:
  int base_;
};

class SampleBinding : public CardLibraryBinding<AskPort, SampleEntries> {
 public:
  // The raw pointers are taken before UsePorts takes ownership, so tests can still read each
  // port's call count.
  SampleBinding() : CardLibraryBinding("SAMPLE") {
    auto libraryPort = std::make_unique<AnswerPort>(10);
    auto simulationPort = std::make_unique<AnswerPort>(20);
    library = libraryPort.get();
    simulation = simulationPort.get();
    UsePorts(std::move(libraryPort), std::move(simulationPort));
  }
  // UnloadDll runs CloseApi, which is how the unload test counts closes.
  ~SampleBinding() override { UnloadDll(); }
  // A binding that never received entries is not Loaded, so it closes nothing.
  void CloseApi() override {
    if (Loaded() && entries.Close) entries.Close();
  }
  bool Ask(int card, int& answer) { return Call(&AskPort::Ask, card, answer); }
  using CardLibraryBindingBase::SetSimulating;

  AnswerPort* library = nullptr;
  AnswerPort* simulation = nullptr;
};

TEST(CardLibraryBinding, TheChosenPortAnswersEveryCall) {
  SampleBinding binding;
  int answer = -1;
  EXPECT_FALSE(binding.Ask(0, answer));  // no library: refused
  EXPECT_EQ(nullptr, binding.ChosenPort());
  binding.SetSimulating(true);
  EXPECT_FALSE(binding.Ask(0, answer));  // still none without a library
  EXPECT_EQ(-1, answer);

  SampleEntries standIn;
  standIn.Close = SampleClose;
  // Installing entries counts as loaded: the next Ask succeeds where the two before it were
  // refused.
  binding.UseEntries(standIn);
  // Simulating, card 1 gives 20 + 1 = 21; after switching back, card 3 gives 10 + 3 = 13.
  EXPECT_TRUE(binding.Ask(1, answer));
  EXPECT_EQ(21, answer);
  binding.SetSimulating(false);
  EXPECT_TRUE(binding.Ask(3, answer));
  EXPECT_EQ(13, answer);

  // A card outside the four slots reaches no port.
  for (int card : {-1, 4, 1000}) EXPECT_FALSE(binding.Ask(card, answer)) << card;
  // Refused calls never reach a port, so each count stays at the one call that succeeded.
  EXPECT_EQ(1, binding.library->calls);
  EXPECT_EQ(1, binding.simulation->calls);
}

TEST(CardLibraryBinding, UnloadClosesWhatWasLoadedOnce) {
  g_closes = 0;
  { SampleBinding neverLoaded; }
  EXPECT_EQ(0, g_closes);
  {
    SampleBinding binding;
    SampleEntries standIn;
    standIn.Close = SampleClose;
    binding.UseEntries(standIn);
  }
  EXPECT_EQ(1, g_closes);
}

std::vector<std::string> g_asked;
const char* g_absent[] = {"SampleExtra", "SampleOpen"};
// Records every name asked for, returns null for the listed absent ones, and returns SampleOpen's
// address for any other name.
FARPROC WINAPI SampleLookup(HMODULE, LPCSTR name) {
  g_asked.push_back(name);
  for (const char* absent : g_absent)
    if (std::string(name) == absent) return nullptr;
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(SampleOpen));
}

// The lookup is swapped in so a null module works, and it is restored before the checks.
TEST(ExportBinder, NamesTheFirstMissingRequiredExportAndLooksNoFurther) {
  auto saved = ExportLookup;
  ExportLookup = SampleLookup;
  g_asked.clear();
  SampleEntries entries;
  ExportBinder bind(nullptr);
  entries.Bind(bind);
  ExportLookup = saved;

  ASSERT_NE(nullptr, bind.Missing());
  EXPECT_STREQ("SampleOpenCb", bind.Missing());  // the name a failure reports
  EXPECT_NE(nullptr, entries.Close);
  EXPECT_EQ(nullptr, entries.Extra);  // optional: missing, and no failure of its own
  EXPECT_EQ(nullptr, entries.Late);
  // SampleLate is never asked for because binding stopped at the missing SampleOpen.
  EXPECT_EQ((std::vector<std::string>{"SampleClose", "SampleExtra", "SampleOpen"}), g_asked);
}

}  // namespace

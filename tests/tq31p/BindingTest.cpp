// The binding to the card library as the program loads it: a stand-in
// TQ31DLL.dll (or none) in the start folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CardLibraryPath.h"
#include "FakeTq31Library.h"
#include "LogStart.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "TimeOfYear.h"
#include "Tq31Globals.h"

namespace {

// Folder of the running executable, taken as the module path up to its last backslash. The fake
// libraries are copied from there into the scratch folder.
std::string BinFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\'));
}

// Each case runs with the scratch folder as current directory, its own log, and the marker folder
// and Wow64 probe pointed at test values. TearDown puts the saved globals back, so later cases
// start from the program's own values.
class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentDirectoryA(folder.Path().c_str());
    // The log must be open before a binding is built, so the binding's messages land in
    // BindingTest.Log, which Log() reads back.
    StartErrorLog(false, "1.00", "BindingTest", "", "BindingTest");
    savedMarkers = MarkerFolder;
    savedProbe = Wow64Probe;
    markers = folder.Path() + "\\markers\\";
    CreateDirectoryA(markers.c_str(), nullptr);
    // MarkerFolder keeps a pointer into the member string markers. That string stays alive and
    // unchanged until TearDown restores the saved pointer.
    MarkerFolder = markers.c_str();
    // The probe answers false by default, so the Windows 10 rule applies only in the case that
    // turns it on.
    Wow64Probe = [] { return false; };
  }
  void TearDown() override {
    // Cleared first, because some cases point CardBinding at a binding on their own stack, which
    // is gone by now.
    CardBinding = nullptr;
    if (GlobalErrorLog) EndErrorLog(false);
    MarkerFolder = savedMarkers;
    Wow64Probe = savedProbe;
    // Removing the variable keeps one case's card list from reaching the next.
    SetEnvironmentVariableA("TQ31_FAKE_CARDS", nullptr);
  }
  // Copies a fake library from the executable's folder into the scratch folder, under the name the
  // binding looks for.
  void Install(const char* fake, const char* as) {
    ASSERT_TRUE(CopyFileA((BinFolder() + "\\" + fake).c_str(), folder.File(as).c_str(), FALSE)) << fake;
  }
  std::string Log() {
    // The log is flushed line by line; read it with sharing.
    return ReadWholeFile(folder.File("BindingTest.Log"));
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }
  // Calls the fake library's own counter export through the binding's module handle. A result of
  // -1 means the export was not found, as when no module is loaded.
  int FakeCalls(progtq31class& binding) {
    auto count = reinterpret_cast<int(TQ31_API*)()>(
        reinterpret_cast<void*>(GetProcAddress(binding.Module(), "FakeBitsyncCalls")));
    return count ? count() : -1;
  }

  ScratchFolder folder{"binding_test"};
  ProgramFakesScope fakes;
  const char* savedMarkers = nullptr;
  bool (*savedProbe)() = nullptr;
  std::string markers;
};

// With no library in the folder, the constructor shows one fatal box naming the full path. Every
// later call answers false without touching its outputs, so status keeps its sentinel 9.
TEST_F(Binding, MissingLibraryIsFatalAndLeavesNoCards) {
  progtq31class binding;
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("TQ31 DLL FAILED TO LOAD The DLL " + folder.File("TQ31DLL.dll") + " Does NOT exist.  Ensure It exists!!",
            ProgramFakes::boxes[0].text);
  EXPECT_EQ("FATAL ERROR", ProgramFakes::boxes[0].caption);
  EXPECT_FALSE(binding.Loaded());
  EXPECT_FALSE(binding.Simulating());
  EXPECT_EQ(0, binding.CardCount());
  for (int card = 0; card < 4; ++card) EXPECT_EQ(nullptr, binding.Channel(card, 0));
  int status = 9;
  double seconds = 9;
  IrigSetupRecord irig{};
  EXPECT_FALSE(binding.GetIrigStatus(0, &status));
  EXPECT_FALSE(binding.GetIrigNowtime(0, &seconds));
  EXPECT_FALSE(binding.LoadIrigSetup(0, &irig));
  EXPECT_EQ(9, status);
  EXPECT_TRUE(Logged("TQ31 DLL FAILED TO LOAD The DLL "));
  EXPECT_TRUE(Logged("TQ31 DLL not loaded"));
}

// A library that lacks one export is refused as a whole and freed again; GetModuleHandleA finding
// nothing shows it is no longer mapped. The card list is set so the failure can only come from the
// export.
TEST_F(Binding, LibraryWithoutARequiredExportIsUnloaded) {
  Install("FakeTq31NoNowtime.dll", "TQ31DLL.dll");
  SetEnvironmentVariableA("TQ31_FAKE_CARDS", "2 11 11");
  progtq31class binding;
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_EQ("TQ31 DLL FAILED TO LOAD Function Tq31ApiGetIrigNowtime for the DLL " + folder.File("TQ31DLL.dll") +
                " didn't load",
            ProgramFakes::boxes[0].text);
  EXPECT_FALSE(binding.Loaded());
  EXPECT_EQ(nullptr, binding.Module());
  EXPECT_EQ(nullptr, GetModuleHandleA(folder.File("TQ31DLL.dll").c_str()));
  EXPECT_FALSE(binding.Simulating());
  EXPECT_EQ(0, binding.CardCount());
}

TEST_F(Binding, CardCountsAndChannelFlags) {
  Install("FakeTq31Full.dll", "TQ31DLL.dll");
  // TQ31_FAKE_CARDS holds the card count, then one code per card. Each row gives the expected
  // count, the simulate flag, each card's single-channel flag and a line the log must contain.
  // Traced: "3 11 12 10" gives three cards, the last two single-channel, while "0" and "2 01 11"
  // both fall back to two simulated cards.
  struct Case {
    const char* cards;
    int count;
    bool simulate;
    bool single[4];
    const char* logged;
  } cases[] = {
      {"8 11 11 11 11 11 11 11 11", 4, false, {false, false, false, false}, " Can only handle the first 4 cards."},
      {"3 11 12 10", 3, false, {false, true, true, false}, "Found 3 in the machine."},
      {"0", 2, true, {false, false, false, false}, "No cards found.  Setting to SIMULATE mode with Bitsyncs"},
      {"2 01 11", 2, true, {false, false, false, false},
       "[ProgTq31Unit:126 progtq31class::OpenApi()] The first card has no Tq31 Bitsync attached.  Setting to 0 cards"},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableA("TQ31_FAKE_CARDS", c.cards);
    // A new binding is built for each row. The log file is shared, so every row's lines accumulate
    // in it.
    progtq31class binding;
    EXPECT_TRUE(ProgramFakes::boxes.empty()) << c.cards;
    EXPECT_EQ(c.count, binding.CardCount()) << c.cards;
    EXPECT_EQ(c.simulate, binding.Simulating()) << c.cards;
    for (int card = 0; card < 4; ++card) {
      // Both channel objects exist for every counted card, single-channel ones included, and none
      // exist past the count.
      EXPECT_EQ(card < c.count, binding.Channel(card, 0) != nullptr) << c.cards;
      EXPECT_EQ(card < c.count, binding.Channel(card, 1) != nullptr) << c.cards;
      if (card < c.count) {
        EXPECT_EQ(c.single[card], binding.Slot(card)->singleChannel) << c.cards << card;
      }
    }
    EXPECT_TRUE(Logged(c.logged)) << c.logged << "\n" << Log();
  }
  // This line was written by the first row, which reports all 8 cards before keeping only 4.
  EXPECT_TRUE(Logged("Found 8 in the machine."));
}

// In simulation the IRIG calls succeed with made-up answers: status 1, and the time of year within
// 2 s. The channel reads fail, and the fake's counter shows that not one Bitsync export was
// called.
TEST_F(Binding, SimulationAnswersTheIrigAndCallsNoBitsyncExport) {
  Install("FakeTq31Full.dll", "TQ31DLL.dll");
  SetEnvironmentVariableA("TQ31_FAKE_CARDS", "2 01 11");  // a card without channel 0
  progtq31class binding;
  CardBinding = &binding;
  ASSERT_TRUE(binding.Simulating());
  int status = 0;
  double seconds = -1;
  IrigSetupRecord irig{};
  EXPECT_TRUE(binding.GetIrigStatus(1, &status));
  EXPECT_EQ(1, status);
  EXPECT_TRUE(binding.GetIrigNowtime(1, &seconds));
  EXPECT_NEAR(GetYearTimeSeconds(), seconds, 2.0);
  EXPECT_TRUE(binding.LoadIrigSetup(1, &irig));
  for (int card = 0; card < 2; ++card) {
    for (int channel = 0; channel < 2; ++channel) {
      prog31bitsyncclass* object = binding.Channel(card, channel);
      EXPECT_TRUE(object->SendSetup());  // nothing to send to: counts as sent
      EXPECT_FALSE(object->ReadVoltsStatus());
      EXPECT_FALSE(object->ReadLaFspEsnoStatus());
      EXPECT_FALSE(object->ReadExtendedStatus());
      EXPECT_FALSE(object->ReadRxBertStatus());
    }
  }
  EXPECT_EQ(0, FakeCalls(binding));
}

// With one real card the calls reach the fake, which answers status 4 and time 12.5. Its counter
// ends at 6 after one volts read and one set-up send.
TEST_F(Binding, RealCardsGoThroughTheExports) {
  Install("FakeTq31Full.dll", "TQ31DLL.dll");
  SetEnvironmentVariableA("TQ31_FAKE_CARDS", "1 11");
  progtq31class binding;
  CardBinding = &binding;
  ASSERT_FALSE(binding.Simulating());
  int status = 0;
  double seconds = 0;
  EXPECT_TRUE(binding.GetIrigStatus(0, &status));
  EXPECT_EQ(4, status);
  EXPECT_TRUE(binding.GetIrigNowtime(0, &seconds));
  EXPECT_EQ(12.5, seconds);
  EXPECT_TRUE(binding.Channel(0, 0)->ReadVoltsStatus());
  EXPECT_TRUE(binding.Channel(0, 0)->SendSetup());
  EXPECT_EQ(1 + 5, FakeCalls(binding));
}

// With the probe true and the Windows 10 marker present, the binding wants W10_TQ31DLL.dll. Once
// the Windows 7 marker is also there, it goes back to the plain name, which was never installed.
TEST_F(Binding, Win10RuleChoosesTheW10Library) {
  Wow64Probe = [] { return true; };
  // The temporary stream closes at the end of the statement, so the marker exists before the
  // binding is built.
  std::ofstream(markers + "ThisIsWin10DevPc.txt") << "x";
  {
    progtq31class binding;  // only the plain name is missing: W10_ is looked for
    ASSERT_EQ(1u, ProgramFakes::boxes.size());
    EXPECT_NE(std::string::npos, ProgramFakes::boxes[0].text.find(folder.File("W10_TQ31DLL.dll")));
  }
  Install("FakeTq31Full.dll", "W10_TQ31DLL.dll");
  SetEnvironmentVariableA("TQ31_FAKE_CARDS", "1 11");
  // The first block's box is still recorded and would spoil the empty check below.
  ProgramFakes::boxes.clear();
  {
    progtq31class binding;
    EXPECT_TRUE(binding.Loaded());
    EXPECT_TRUE(ProgramFakes::boxes.empty());
  }
  // The Windows 7 marker wins: the plain name, which is not there.
  std::ofstream(markers + "ThisIsWin7DevPc.txt") << "x";
  progtq31class binding;
  EXPECT_FALSE(binding.Loaded());
  ASSERT_EQ(1u, ProgramFakes::boxes.size());
  EXPECT_NE(std::string::npos, ProgramFakes::boxes[0].text.find(folder.File("TQ31DLL.dll")));
}

}  // namespace

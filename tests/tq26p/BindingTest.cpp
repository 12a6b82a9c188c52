// The binding to the card library, against a fake TQ27DLL.dll copied into a
// folder of its own as the program folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CardLibraryPath.h"
#include "FakeTq27Dll.h"
#include "IniFiles.h"
#include "LogCapture.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"
#include "TempFolder.h"
#include "Tq26PSetupFiles.h"
#include "Tq27SetupTables.h"
#include "progtq27unit.h"

namespace {

struct Box {
  std::string text, caption;
};
std::vector<Box> g_boxes;
// Every message box the binding shows is recorded here in place of a real one, so tests can check
// its text and caption. IDOK lets the code carry on as if an operator had answered.
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  g_boxes.push_back({text, caption});
  return IDOK;
}
// Swallows every beep and reports success, so the tests stay silent.
BOOL WINAPI SilentBeep(DWORD, DWORD) { return TRUE; }
// Makes Wow64Probe answer false whatever the host process runs as.
bool NotWow64() { return false; }

const char* g_hiddenExport = nullptr;
// While g_hiddenExport is set, the lookup of that one name fails as if the library lacked it.
// Every other name still resolves through GetProcAddress.
FARPROC WINAPI LookupHiding(HMODULE module, LPCSTR name) {
  if (g_hiddenExport && std::strcmp(name, g_hiddenExport) == 0) return nullptr;
  return GetProcAddress(module, name);
}

std::string BinFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  // The folder of the test executable, without a trailing backslash; InstallFake expects
  // FakeTq27Dll.dll there.
  return text.substr(0, text.find_last_of('\\'));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int g_random = 0;
// Makes SimulationRandom return g_random, so the simulated readings become predictable.
int FixedRandom() { return g_random; }

// A program folder holding the fake library as TQ27DLL.dll; the fake is
// loaded here first so that its state can be set before the binding opens it.
class BindingTest : public ::testing::Test {
 protected:
  // Swaps each global seam the binding uses and saves its old value. ExportLookup and
  // SimulationRandom are only saved here, so TearDown restores them even when a test replaces them
  // itself.
  void SetUp() override {
    g_boxes.clear();
    g_hiddenExport = nullptr;
    savedBox_ = ShowMessageBox;
    ShowMessageBox = RecordBox;
    savedBeep_ = BeepSink;
    BeepSink = SilentBeep;
    savedWow64_ = Wow64Probe;
    Wow64Probe = NotWow64;
    savedLookup_ = ExportLookup;
    savedRandom_ = SimulationRandom;
    std::memcpy(savedStart_, StartDirectory, sizeof(StartDirectory));
    // Points the binding's start folder at the temporary folder, so a binding made in a test looks
    // for TQ27DLL.dll there (see DllPath).
    std::strncpy(StartDirectory, folder_.Path().c_str(), sizeof(StartDirectory) - 1);
  }
  void TearDown() override {
    // Releases the test's own reference from InstallFake's LoadLibraryA; the bindings were locals
    // and are gone by now.
    if (fake_) FreeLibrary(fake_);
    ShowMessageBox = savedBox_;
    BeepSink = savedBeep_;
    Wow64Probe = savedWow64_;
    ExportLookup = savedLookup_;
    SimulationRandom = savedRandom_;
    std::memcpy(StartDirectory, savedStart_, sizeof(StartDirectory));
  }
  // Copies the fake beside the would-be program and loads it before any binding exists. Loading
  // the same path again gives the same module, so the FakeTq27State reached here is the state the
  // binding will use. The reference lets tests set counts and results first.
  FakeTq27Config& InstallFake() {
    const std::string target = folder_.File("TQ27DLL.dll");
    EXPECT_TRUE(CopyFileA((BinFolder() + "\\FakeTq27Dll.dll").c_str(), target.c_str(), FALSE));
    fake_ = LoadLibraryA(target.c_str());
    EXPECT_NE(fake_, nullptr);
    auto state = reinterpret_cast<FakeTq27StateFunction>(
        reinterpret_cast<void*>(GetProcAddress(fake_, "FakeTq27State")));
    return *state();
  }
  std::string DllPath() const { return folder_.File("TQ27DLL.dll"); }
  // True only when some captured entry has exactly this text and this code; CountLogged matches
  // the text alone.
  bool Logged(const std::string& text, int code) const {
    for (const LoggedEntry& entry : log_.Entries())
      if (entry.text == text && entry.code == code) return true;
    return false;
  }
  int CountLogged(const std::string& text) const {
    int n = 0;
    for (const LoggedEntry& entry : log_.Entries()) n += entry.text == text;
    return n;
  }

  LogCapture log_;
  TempFolder folder_;
  HMODULE fake_ = nullptr;

 private:
  // Seam values saved in SetUp and put back in TearDown, so one test's replacements never reach
  // the next test.
  MessageBoxFunction savedBox_;
  BeepFunction savedBeep_;
  bool (*savedWow64_)();
  decltype(ExportLookup) savedLookup_;
  int (*savedRandom_)();
  // StartDirectory is a char array, so its whole contents are saved and restored by byte copy.
  char savedStart_[sizeof(StartDirectory)];
};

// Without InstallFake the folder has no TQ27DLL.dll. The constructor then shows one FATAL ERROR
// box, logs the same text with code 255 and is left with no cards.
TEST_F(BindingTest, MissingLibrary) {
  progtq27class binding;
  const std::string reason = "The DLL " + DllPath() + " Does NOT exist.  Ensure It exists!!";
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "FATAL ERROR");
  EXPECT_EQ(g_boxes[0].text, "TQ27 DLL FAILED TO LOAD " + reason);
  EXPECT_TRUE(Logged("TQ27 DLL FAILED TO LOAD " + reason, 255));
  EXPECT_FALSE(binding.Loaded());
  EXPECT_EQ(binding.CardCount(), 0);
  EXPECT_FALSE(binding.Simulate());

  // Every wrapper refuses and says why, also with simulation switched on.
  log_.Clear();
  // Turning simulation on after a failed load does not bring the wrappers back: each of the five
  // calls fails and logs once.
  binding.SetSimulate(true);
  int status = 0;
  double seconds = 0;
  EXPECT_FALSE(binding.GetIrigStatus(0, status));
  EXPECT_FALSE(binding.GetIrigNowtime(0, seconds));
  EXPECT_FALSE(binding.GetBitsyncStatus(0, status));
  EXPECT_FALSE(binding.LoadBitsyncSetup(0, &binding.Slot(0).Setup));
  EXPECT_FALSE(binding.GetBIT(0, &binding.Slot(0).LinkAnalysis));
  EXPECT_EQ(CountLogged("TQ27 DLL not loaded"), 5);
  EXPECT_TRUE(Logged("TQ27 DLL not loaded", 255));
}

TEST_F(BindingTest, EachMissingExportIsNamedAndNothingStaysBound) {
  const char* exports[] = {
      "Tq27ApiOpen", "Tq27ApiClose", "Tq27ApiGetIrigStatus", "Tq27ApiGetIrigNowtime", "Tq27ApiLoadIrigSetup",
      "Tq27ApiGetBitsyncMaxInputSource", "Tq27ApiGetBitsyncStatus", "Tq27ApiLoadBitsyncSetup",
      "Tq27ApiGetBitsyncOptions", "Tq27ApiGetBitsyncProgrammedBitRate", "Tq27ApiGetBitsyncProgrammedInputCode",
      "Tq27ApiGetBitsyncProgrammedOutputCode", "Tq27ApiGetBitsyncProgrammedLoopBw",
      "Tq27ApiGetBitSyncOperationalStatus", "Tq27ApiGetBIT", "Tq27ApiGetLinkAnalysisBitCount",
      "Tq27ApiGetLinkAnalysisErrorCount", "Tq27ApiGetGetOffsetFrequency", "Tq27ApiGetSignalVoltage",
      "Tq27ApiGetEstimatedEsNo", "Tq27ApiGetLinkAnalysisOperationalStatus", "Tq27ApiSetBitsyncQuickReactMode",
      "Tq27ApiGetBsEnableFspOption", "Tq27ApiEnableBsFspSigQualMode", "Tq27ApiDisableBsFspSigQualMode",
      "Tq27ApiGetBsFspCount"};
  InstallFake();
  ExportLookup = LookupHiding;
  // Each pass hides one export and builds a fresh binding. There must be exactly one box naming
  // that export, and the binding must keep no module and neither its first nor its last entry
  // point.
  for (const char* name : exports) {
    g_boxes.clear();
    g_hiddenExport = name;
    progtq27class binding;
    std::string reported = name;
    // The message names three of the exports with a "Cb" suffix, so the expected text adds it for
    // just those names.
    if (reported == "Tq27ApiGetBsEnableFspOption" || reported == "Tq27ApiEnableBsFspSigQualMode" ||
        reported == "Tq27ApiDisableBsFspSigQualMode")
      reported += "Cb";
    ASSERT_EQ(g_boxes.size(), 1u) << name;
    EXPECT_EQ(g_boxes[0].text,
              "TQ27 DLL FAILED TO LOAD Function " + reported + " for the DLL " + DllPath() + " didn't load");
    EXPECT_FALSE(binding.Loaded());
    EXPECT_EQ(binding.Module(), nullptr);
    EXPECT_EQ(binding.entries.pTq27ApiOpen, nullptr);
    EXPECT_EQ(binding.entries.pTq27ApiGetBsFspCount, nullptr);
    EXPECT_EQ(binding.CardCount(), 0);
  }
}

TEST_F(BindingTest, BindsWithoutTheFirmwareExport) {
  FakeTq27Config& fake = InstallFake();
  // The fake has no Tq27ApiGetBitsyncFirmware: the binding never asks for it.
  ASSERT_EQ(GetProcAddress(fake_, "Tq27ApiGetBitsyncFirmware"), nullptr);
  // Only card 1 reports 12 as its maximum input source, so ExtendedInputs must differ between the
  // two slots.
  fake.cardCount = 2;
  fake.maxInputSource[1] = 12;
  progtq27class binding;
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_TRUE(binding.Loaded());
  EXPECT_EQ(binding.CardCount(), 2);
  EXPECT_FALSE(binding.Simulate());
  EXPECT_FALSE(binding.NoCards());
  EXPECT_TRUE(Logged("Found 2 in the machine.", 0));
  EXPECT_FALSE(binding.Slot(0).ExtendedInputs);
  EXPECT_TRUE(binding.Slot(1).ExtendedInputs);
}

TEST_F(BindingTest, CardCounts) {
  // Each case gives the cards the fake reports, whether open writes that count, the count the
  // binding keeps and whether it falls back to simulation. Zero cards, or a failed open that
  // writes no count, give 3 simulated cards; 6 cards are cut to 4 with one warning.
  struct Case {
    int found;
    bool openSetsCount;
    int expectedCount;
    bool simulated;
  } cases[] = {{0, true, 3, true}, {1, true, 1, false}, {4, true, 4, false}, {6, true, 4, false},
               {2, false, 3, true}};  // a failed open that names no count
  FakeTq27Config& fake = InstallFake();
  for (const Case& c : cases) {
    log_.Clear();
    fake.cardCount = c.found;
    fake.openSetsCount = c.openSetsCount;
    // Result 2 makes the open fail while writing no count, so the log reads "Found 0".
    fake.openResult = c.openSetsCount ? 0 : 2;
    progtq27class binding;
    EXPECT_EQ(binding.CardCount(), c.expectedCount) << c.found;
    EXPECT_EQ(binding.Simulate(), c.simulated);
    EXPECT_EQ(binding.NoCards(), c.simulated);
    const int logged = c.openSetsCount ? c.found : 0;
    EXPECT_TRUE(Logged("Found " + std::to_string(logged) + " in the machine.", 0));
    EXPECT_EQ(CountLogged(" Can only handle the first 4 cards."), c.found > 4 ? 1 : 0);
    EXPECT_EQ(Logged("No cards found.  Setting to SIMULATE mode with Bitsyncs", 1), c.simulated);
  }
}

TEST_F(BindingTest, LiveWrappersTurnResultsIntoTrueOrFalse) {
  FakeTq27Config& fake = InstallFake();
  progtq27class binding;
  Tq27LinkAnalysisRecord& record = binding.Slot(0).LinkAnalysis;
  int status = -1;
  double seconds = 0;
  // The readings checked below are the fake's preset values, and each successful call returns
  // true.
  EXPECT_TRUE(binding.GetIrigStatus(0, status));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(binding.GetIrigNowtime(0, seconds));
  EXPECT_EQ(seconds, 1000.5);
  EXPECT_TRUE(binding.GetGetOffsetFrequency(0, &record));
  EXPECT_EQ(record.OffsetFrequency, 1234.5);
  EXPECT_TRUE(binding.GetSignalVoltage(0, &record));
  EXPECT_EQ(record.SignalVoltage, 0.75);
  EXPECT_TRUE(binding.GetEstimatedEsNo(0, &record));
  EXPECT_EQ(record.EsNo, 12.5);
  EXPECT_TRUE(binding.GetBIT(0, &record));
  EXPECT_EQ(record.BitBytes[4], 1);
  EXPECT_TRUE(binding.SetBitsyncQuickReactMode(0, 1));
  EXPECT_EQ(fake.quickReactMode, 1);
  // options go in as {0, 1} and come back as {1, 0}, which shows the call writes both bytes.
  uint8_t options[2] = {0, 1};
  EXPECT_TRUE(binding.GetBitsyncOptions(0, options));
  EXPECT_EQ(options[0], 1);
  EXPECT_EQ(options[1], 0);

  // Failed calls: false, values kept; the IRIG reading of a failed call is
  // 0 rather than whatever the caller held.
  fake.result = TQ27ER_CARDLOCKED;
  record.SignalVoltage = 3.25;
  EXPECT_FALSE(binding.GetSignalVoltage(0, &record));
  EXPECT_EQ(record.SignalVoltage, 3.25);
  fake.irigSeconds = 77;
  seconds = 55;
  EXPECT_FALSE(binding.GetIrigNowtime(0, seconds));
  EXPECT_EQ(seconds, 0);
  // Under the locked result the setup load and the bit count fail the same way.
  EXPECT_FALSE(binding.LoadBitsyncSetup(0, &binding.Slot(0).Setup));
  EXPECT_FALSE(binding.GetLinkAnalysisBitCount(0, &record));
}

TEST_F(BindingTest, LinkAnalysisTexts) {
  FakeTq27Config& fake = InstallFake();
  progtq27class binding;
  Tq27LinkAnalysisRecord& record = binding.Slot(0).LinkAnalysis;
  record.OffsetFrequency = 9;
  // An empty offset text reads as 0 and still succeeds, overwriting the 9 held before.
  std::strcpy(fake.offsetText, "");
  EXPECT_TRUE(binding.GetGetOffsetFrequency(0, &record));
  EXPECT_EQ(record.OffsetFrequency, 0);

  struct Case {
    char* text;
    bool (progtq27class::*wrapper)(int, Tq27LinkAnalysisRecord*);
    double Tq27LinkAnalysisRecord::*field;
    const char* failure;
  } cases[] = {
      {fake.offsetText, &progtq27class::GetGetOffsetFrequency, &Tq27LinkAnalysisRecord::OffsetFrequency,
       "progtq27unit.GetGetOffsetFrequency  failed"},
      {fake.voltageText, &progtq27class::GetSignalVoltage, &Tq27LinkAnalysisRecord::SignalVoltage,
       "progtq27unit.GetSignalVoltage  failed"},
      {fake.esnoText, &progtq27class::GetEstimatedEsNo, &Tq27LinkAnalysisRecord::EsNo,
       "progtq27unit.GetEstimatedEsNo  failed"},
  };
  for (const Case& c : cases) {
    // A trailing non-numeric character fails the whole reading, leaves the field at 4.5 and logs
    // the wrapper's failure line. Surrounding spaces and an exponent are accepted, so " -3.5e1 "
    // gives -35.
    std::strcpy(c.text, "12x");
    record.*c.field = 4.5;
    log_.Clear();
    EXPECT_FALSE((binding.*c.wrapper)(0, &record));
    EXPECT_EQ(record.*c.field, 4.5);
    EXPECT_TRUE(Logged(c.failure, 0));
    std::strcpy(c.text, " -3.5e1 ");
    EXPECT_TRUE((binding.*c.wrapper)(0, &record));
    EXPECT_EQ(record.*c.field, -35.0);
  }
  // An empty voltage text fails, whereas the empty offset text at the start succeeded.
  std::strcpy(fake.voltageText, "");
  EXPECT_FALSE(binding.GetSignalVoltage(0, &record));
}

TEST_F(BindingTest, BitsyncStatusKeepsThePreviousReadingWhenTheLibraryLeavesIt) {
  FakeTq27Config& fake = InstallFake();
  progtq27class binding;
  int status = -1;
  fake.bitsyncStatus = 2;
  EXPECT_TRUE(binding.GetBitsyncStatus(0, status));
  EXPECT_EQ(status, 2);
  fake.bitsyncStatus = -1;  // the library writes nothing
  fake.result = TQ27ER_BITSYNCSTATUS;
  // The caller's 4 is not kept: it is replaced by the last good reading, 2.
  status = 4;
  EXPECT_FALSE(binding.GetBitsyncStatus(0, status));
  EXPECT_EQ(status, 2);
}

TEST_F(BindingTest, SimulationNeverCallsTheLibrary) {
  FakeTq27Config& fake = InstallFake();
  fake.cardCount = 0;
  progtq27class binding;
  ASSERT_TRUE(binding.Simulate());
  // Every call counted so far comes from construction. The final check compares against this count
  // to show that no simulated wrapper reaches the library.
  const int callsAfterOpen = fake.calls;
  SimulationRandom = FixedRandom;
  Tq27CardSlot& slot = binding.Slot(1);
  Tq27LinkAnalysisRecord& record = slot.LinkAnalysis;

  int status = 0;
  double seconds = 0;
  EXPECT_TRUE(binding.GetIrigStatus(1, status));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(binding.GetIrigNowtime(1, seconds));
  EXPECT_GT(seconds, 0);
  g_random = 18;  // 18 & 50 = 18 > 10: LOCK
  EXPECT_TRUE(binding.GetBitsyncStatus(1, status));
  EXPECT_EQ(status, 2);
  g_random = 13;  // 13 & 50 = 0: SEARCH
  EXPECT_TRUE(binding.GetBitsyncStatus(1, status));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(binding.LoadBitsyncSetup(1, &slot.Setup));
  EXPECT_TRUE(binding.LoadIrigSetup(1, &slot.IrigSetup));
  EXPECT_TRUE(binding.SetBitsyncQuickReactMode(1, 1));
  uint8_t options[2] = {0, 1};
  EXPECT_TRUE(binding.GetBitsyncOptions(1, options));
  EXPECT_EQ(options[1], 1);

  // With the bit error test off the simulated readings stay as they were.
  g_random = 0x7FFF;
  slot.Setup.BerTestingEnabled = 0;
  EXPECT_TRUE(binding.GetBIT(1, &record));
  EXPECT_TRUE(binding.GetSignalVoltage(1, &record));
  EXPECT_TRUE(binding.GetBitSyncOperationalStatus(1, &record));
  EXPECT_EQ(record.BitBytes[2], 0);
  EXPECT_EQ(record.SignalVoltage, 0);
  EXPECT_EQ(record.BitsyncStatusFlags[0], 0);

  // With it on every read changes them (a mask, not a modulo).
  slot.Setup.BerTestingEnabled = 1;
  g_random = 0x7FFF;
  EXPECT_TRUE(binding.GetBIT(1, &record));
  // With g_random at 0x7FFF the masked bytes come out all ones.
  EXPECT_EQ(record.BitBytes[0], 0xFF);
  EXPECT_EQ(record.BitBytes[2], 0xFF);
  g_random = 0;
  EXPECT_TRUE(binding.GetBIT(1, &record));
  const uint8_t expectedBytes[5] = {0x22, 0xE1, 0xFF, 0xA1, 0xC0};
  EXPECT_EQ(std::memcmp(record.BitBytes, expectedBytes, 5), 0);
  g_random = 0x7FFF;
  EXPECT_TRUE(binding.GetGetOffsetFrequency(1, &record));
  // 0x7FFF gives the values checked here: 200005 for the offset, 5 for the voltage and 25 for
  // EsNo.
  EXPECT_EQ(record.OffsetFrequency, 200005);
  EXPECT_TRUE(binding.GetSignalVoltage(1, &record));
  EXPECT_EQ(record.SignalVoltage, 5);
  EXPECT_TRUE(binding.GetEstimatedEsNo(1, &record));
  EXPECT_EQ(record.EsNo, 25);
  EXPECT_TRUE(binding.GetBitSyncOperationalStatus(1, &record));
  EXPECT_TRUE(binding.GetLinkAnalysisOperationalStatus(1, &record));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.BitsyncStatusFlags[i], 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record.LinkStatusFlags[i], 1);
  EXPECT_TRUE(binding.GetLinkAnalysisBitCount(1, &record));
  EXPECT_TRUE(binding.GetLinkAnalysisErrorCount(1, &record));
  EXPECT_TRUE(binding.GetBitsyncProgrammedBitRate(1, &record));
  // The programmed bit rate does not follow the random value and stays 0.
  EXPECT_EQ(record.ProgrammedBitRate, 0);

  // Equal counts show that none of the simulated calls above reached the fake.
  EXPECT_EQ(fake.calls, callsAfterOpen);
}

TEST_F(BindingTest, InitialSlots) {
  InstallFake();
  progtq27class binding;
  // Checks every slot from 0 to Tq26PMaxCards - 1 against the same constructor defaults.
  for (int card = 0; card < Tq26PMaxCards; ++card) {
    const Tq27CardSlot& slot = binding.Slot(card);
    EXPECT_EQ(slot.Setup.BitRate, 1024000);
    EXPECT_EQ(slot.QuickReactMode, 0);
    EXPECT_EQ(slot.LinkAnalysis.OptionBert, 1);
    EXPECT_EQ(slot.LinkAnalysis.LinkStatusFlags[1], 1);
    EXPECT_EQ(slot.IrigSetup.FlywheelEnabled, 1);
    EXPECT_EQ(slot.IrigSetup.SourceExternal, 0);
    EXPECT_EQ(slot.IrigTrack, 0);
  }
}

TEST_F(BindingTest, CardSectionsRoundTrip) {
  InstallFake().cardCount = 2;
  progtq27class binding;
  const std::string path = folder_.File("RANGE2.TQ26P");
  // Card 3's section is written beforehand; this run sees two cards, so the writer must leave that
  // section alone.
  WritePrivateProfileStringA("BITSYNC_3", "BitRate", "777000", path.c_str());
  Tq27CardSlot& slot = binding.Slot(1);
  slot.Setup.InputCode = 11;
  slot.Setup.BitRate = 5000000;
  slot.Setup.QuickReactMode = 0;
  slot.QuickReactMode = 1;
  slot.Setup.BerTestingEnabled = 1;
  slot.IrigSetup.SourceFormat = 2;
  slot.IrigSetup.SourceExternal = 1;
  slot.IrigSetup.FlywheelEnabled = 0;
  const Tq27CardSlot written = slot;
  ASSERT_TRUE(WriteTq26PCardSections(path, binding));

  // The slot is reset before reading, so the checks see what the file gave back rather than values
  // left in memory.
  SetTq27BitsyncSetupDefaults(0, slot.Setup);
  slot.QuickReactMode = 0;
  slot.IrigSetup = IrigSetupRecord{};
  ReadTq26PCardSections(path, binding);
  Tq27BitsyncSetup expected = written.Setup;
  // BerTestingEnabled is written as 1 but comes back 0, and Setup.QuickReactMode comes back as the
  // slot's byte. Only these two fields differ from what was written.
  expected.BerTestingEnabled = 0;
  expected.QuickReactMode = 1;  // the key holds the slot's byte
  EXPECT_EQ(std::memcmp(&slot.Setup, &expected, sizeof(expected)), 0);
  EXPECT_EQ(slot.QuickReactMode, 1);
  EXPECT_EQ(slot.IrigSetup.SourceFormat, 2);
  EXPECT_EQ(slot.IrigSetup.SourceExternal, 1);
  EXPECT_EQ(slot.IrigSetup.FlywheelEnabled, 0);
  // The section of a card this run does not see stays.
  AnsiString kept;
  EXPECT_TRUE(ReadIniString(path, "BITSYNC_3", "BitRate", kept));
  EXPECT_EQ(kept.str(), "777000");
}

// The whole file text of the card sections, as the operators' files hold
// it: every key, its order and its value text; the sections written are
// emptied first, those of other cards stay.
TEST_F(BindingTest, CardSectionsFileText) {
  InstallFake().cardCount = 3;
  progtq27class binding;
  const std::string path = folder_.File("TEXT.TQ26P");
  // The stale keys of BITSYNC_0 and IRIG_2 must vanish. BITSYNC_3, which belongs to a card this
  // run does not see, must stay and ends up first in the file.
  WriteFileText(path, "[BITSYNC_0]\r\nOldKey=1\r\nBitRate=5\r\n[IRIG_2]\r\nOld=2\r\n[BITSYNC_3]\r\nBitRate=777000\r\n");
  Tq27BitsyncSetup& first = binding.Slot(0).Setup;
  first.LoopBandwidth = 8;
  first.BitRate = -5;
  Tq27CardSlot& wide = binding.Slot(1);
  wide.Setup.Model = 2;
  wide.Setup.InputSource = 12;
  wide.Setup.InputCode = 31;
  wide.Setup.OutputCode = 19;  // past the names: written as the first
  wide.Setup.LoopBandwidth = 16;
  wide.Setup.BitRate = 5000000;
  wide.Setup.BitDecisionDetector = 0;
  wide.Setup.QuickReactMode = 1;
  wide.QuickReactMode = 0;  // the key holds the slot's byte
  wide.Setup.NrzlDcOutputDisabledAtEsNo5Db = 3;
  wide.Setup.BerTestingEnabled = 1;
  wide.Setup.Do90DegClkOut = 1;
  wide.IrigSetup.SourceFormat = 1;
  wide.IrigSetup.SourceExternal = 1;
  wide.IrigSetup.FlywheelEnabled = 0;
  wide.IrigSetup.GeneratorFormat = 2;
  Tq27CardSlot& unnamed = binding.Slot(2);
  unnamed.Setup.Model = 6;  // the empty model: no "LoopBandwidth" key
  unnamed.Setup.LoopBandwidth = 3;
  unnamed.QuickReactMode = 1;
  unnamed.IrigSetup.GeneratorFormat = 4;
  ASSERT_TRUE(WriteTq26PCardSections(path, binding));

  // The flag keys of a default setup, shared by cards 0 and 2.
  const std::string flagsOf0 =
      "BitDecisionDetector=YES\r\nStartupAutoTestEnabled=YES\r\nPattern15Bit=YES\r\n"
      "NrzlDcOutputDisabledAtSymbolUnlock=NO\r\nNrzlDcOutputDisabledAtEsNo5Db=NO\r\n"
      "PcmEncoderOutputDisabledAtSymbolUnlock=NO\r\nPcmEncoderOutputDisabledAtEsNo5Db=NO\r\n"
      "BerTestingEnabled=NO\r\nExtBerMode=NO\r\nKnownErrorMode=NO\r\n";
  // The expected text records what the writer produced for these inputs: card 1's InputSource 12
  // is written as an empty value, and card 2's model 6 gives an empty Model and no LoopBandwidth
  // key.
  EXPECT_EQ(ReadFileText(path),
            "[BITSYNC_3]\r\nBitRate=777000\r\n"
            "[BITSYNC_0]\r\nModel=TQ26_20\r\nInputSource=SIMULATOR (J1-9)\r\nInputCode=NRZL\r\n"
            "OutputCode=NRZL\r\nLoopBandwidth=8\r\nBitRate=-5\r\n" +
                flagsOf0 + "QuickReactMode=NO\r\nDo90DegClkOut=NO\r\n"
            "[BITSYNC_1]\r\nModel=8150RM\r\nInputSource=\r\nInputCode=INV_RNRZ9\r\nOutputCode=NRZL\r\n"
            "LoopBandwidth=3.0\r\nBitRate=5000000\r\nBitDecisionDetector=NO\r\nStartupAutoTestEnabled=YES\r\n"
            "Pattern15Bit=YES\r\nNrzlDcOutputDisabledAtSymbolUnlock=NO\r\nNrzlDcOutputDisabledAtEsNo5Db=YES\r\n"
            "PcmEncoderOutputDisabledAtSymbolUnlock=NO\r\nPcmEncoderOutputDisabledAtEsNo5Db=NO\r\n"
            "BerTestingEnabled=YES\r\nExtBerMode=NO\r\nKnownErrorMode=NO\r\nQuickReactMode=NO\r\n"
            "Do90DegClkOut=YES\r\n"
            "[BITSYNC_2]\r\nModel=\r\nInputSource=SIMULATOR (J1-9)\r\nInputCode=NRZL\r\nOutputCode=NRZL\r\n"
            "BitRate=1024000\r\n" +
                flagsOf0 + "QuickReactMode=YES\r\nDo90DegClkOut=NO\r\n"
            "[IRIG_0]\r\nSourceFormat=IRIG B\r\nSourceExternal=NO\r\nFlywheelEnabled=YES\r\nGeneratorFormat=IRIG B\r\n"
            "[IRIG_1]\r\nSourceFormat=IRIG A\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\nGeneratorFormat=IRIG G\r\n"
            "[IRIG_2]\r\nSourceFormat=IRIG B\r\nSourceExternal=NO\r\nFlywheelEnabled=YES\r\nGeneratorFormat=IRIG B\r\n");
}

TEST(ComputeBer, UnsignedCounts) {
  Tq27LinkAnalysisRecord record;
  // A zero bit count gives a BER of 0 rather than a division by zero.
  record.BitCount = 0;
  record.ErrorCount = 5;
  record.Ber = 1;
  ComputeBer(record);
  EXPECT_EQ(record.Ber, 0);
  // 4000000000 is beyond the signed 32-bit range. The result 2 / 4e9 = 5e-10 shows the count is
  // read as unsigned.
  record.BitCount = 4000000000u;
  record.ErrorCount = 2;
  ComputeBer(record);
  EXPECT_DOUBLE_EQ(record.Ber, 5e-10);
}

}  // namespace

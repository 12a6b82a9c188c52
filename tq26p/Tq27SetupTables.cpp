#include "Tq27SetupTables.h"

#include "BitRateRange.h"
#include "Conversions.h"
#include "IniFiles.h"

namespace {

const char* const kModelNames[] = {"TQ26_20", "TQ26_10", "8150RM", "8150RMX", "TQ26V2_20", "TQ26V2_10TQ31", ""};

const char* const kInputSourceNames[] = {
    "SE_INPUT 1 (J1-36)", "SIMULATOR (J1-9)",    "SE_INPUT 3 (J1-37)",  "SE_INPUT 4 (J1-39)",
    "SE_INPUT 5 (J1-34)", "SE_INPUT 6 (J1-42)",  "SE_INPUT 7 ( J1-35)", "SE_INPUT 8 (J1-40)",
    "DIFF_IN1 (J1-34/36)", "(UNUSED/SIM)",       "DIFF_IN3 (J1-35/37)", "DIFF_IN4 (J1-40/39)",
    ""};

const char* const kInputSourceMenuNames[] = {
    "SE_INPUT 1",   "SE_INPUT 2",   "SE_INPUT 3",   "SE_INPUT 4",   "SE_INPUT 5",
    "SE_INPUT 6",   "SE_INPUT 7",   "SE_INPUT 8",   "DIFF_INPUT 1", "DIFF_INPUT 2",
    "DIFF_INPUT 3", "DIFF_INPUT 4", "AUX_INPUT"};

const char* const kInputCodeNames[] = {
    "NRZL",     "NRZM",     "NRZS",     "BIOL",       "BIOM",       "BIOS",       "DMM",
    "DMS",      "MDMM",     "MDMS",     "INV_NRZL",   "INV_BIOL",   "RZ",         "INV_RZ",
    "RNRZ11",   "RNRZ15",   "RNRZ17",   "RNRZ23",     "INV_NRZM",   "INV_NRZS",   "INV_BIOM",
    "INV_BIOS", "INV_DMM",  "INV_DMS",  "INV_MDMM",   "INV_MDMS",   "INV_RNRZ11", "INV_RNRZ15",
    "INV_RNRZ17", "INV_RNRZ23", "RNRZ9", "INV_RNRZ9"};

const char* const kOutputCodeNames[] = {"NRZL",   "NRZM",     "NRZS",     "BIOL",   "BIOM",
                                        "BIOS",   "DMM",      "DMS",      "MDMM",   "MDMS",
                                        "INV_NRZL", "INV_BIOL", "RZ",     "INV_RZ", "RNRZ11",
                                        "RNRZ15", "RNRZ17",   "RNRZ23",   "RNRZ9"};

const char* const kLoopBandwidthNames[] = {"2.0", "1.0", "0.5", "0.2", "0.1", "0.05", "0.02", "0.01"};

const char* const kWideLoopBandwidthNames[] = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6",
                                               "0.7", "0.8", "0.9", "1.0", "1.1", "1.2",
                                               "1.3", "1.4", "1.5", "2.0", "3.0"};

const char* const kBitsyncStatusNames[] = {"NOCLK_NOSIG", "SEARCH", "LOCK", "LOCK", "ERROR", "DOES NOT EXIST"};

template <int N>
constexpr NameTable Table(const char* const (&names)[N]) {
  return NameTable{names, N};
}

int IndexFromName(const NameTable& table, const AnsiString& text) {
  for (int i = 0; i < table.Count; ++i)
    if (text == table.Names[i]) return i;
  return 0;
}

bool IsWideBandwidthModel(int model) { return model == 2 || model == 3; }
bool IsNarrowBandwidthModel(int model) { return model >= 0 && model <= 5 && !IsWideBandwidthModel(model); }

// The name written for an index; an index outside the table (only from a
// record made elsewhere) is written as entry 0, which is also what an unknown
// name reads as.
AnsiString NameForFile(const NameTable& table, int index) {
  return index >= 0 && index < table.Count ? table.Names[index] : table.Names[0];
}

struct FlagKey {
  const char* key;
  uint8_t Tq27BitsyncSetup::*field;
};

// The YES/NO keys in file order; "BerTestingEnabled" is written but never read.
const FlagKey kFlagKeys[] = {
    {"BitDecisionDetector", &Tq27BitsyncSetup::BitDecisionDetector},
    {"StartupAutoTestEnabled", &Tq27BitsyncSetup::StartupAutoTestEnabled},
    {"Pattern15Bit", &Tq27BitsyncSetup::Pattern15Bit},
    {"NrzlDcOutputDisabledAtSymbolUnlock", &Tq27BitsyncSetup::NrzlDcOutputDisabledAtSymbolUnlock},
    {"NrzlDcOutputDisabledAtEsNo5Db", &Tq27BitsyncSetup::NrzlDcOutputDisabledAtEsNo5Db},
    {"PcmEncoderOutputDisabledAtSymbolUnlock", &Tq27BitsyncSetup::PcmEncoderOutputDisabledAtSymbolUnlock},
    {"PcmEncoderOutputDisabledAtEsNo5Db", &Tq27BitsyncSetup::PcmEncoderOutputDisabledAtEsNo5Db},
    {"BerTestingEnabled", &Tq27BitsyncSetup::BerTestingEnabled},
    {"ExtBerMode", &Tq27BitsyncSetup::ExtBerMode},
    {"KnownErrorMode", &Tq27BitsyncSetup::KnownErrorMode},
    {"QuickReactMode", &Tq27BitsyncSetup::QuickReactMode},
    {"Do90DegClkOut", &Tq27BitsyncSetup::Do90DegClkOut},
};

}  // namespace

const NameTable ModelNames = Table(kModelNames);
const NameTable InputSourceNames = Table(kInputSourceNames);
const NameTable InputSourceMenuNames = Table(kInputSourceMenuNames);
const NameTable InputCodeNames = Table(kInputCodeNames);
const NameTable OutputCodeNames = Table(kOutputCodeNames);
const NameTable LoopBandwidthNames = Table(kLoopBandwidthNames);
const NameTable WideLoopBandwidthNames = Table(kWideLoopBandwidthNames);
const NameTable BitsyncStatusNames = Table(kBitsyncStatusNames);
const TColor BitsyncStatusColours[6] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0x0000FF, 0x808080};

static_assert(sizeof(kModelNames) / sizeof(kModelNames[0]) == 7, "7 models");
static_assert(sizeof(kInputSourceNames) / sizeof(kInputSourceNames[0]) == 13, "13 input sources");
static_assert(sizeof(kInputSourceMenuNames) / sizeof(kInputSourceMenuNames[0]) == 13, "13 menu names");
static_assert(sizeof(kInputCodeNames) / sizeof(kInputCodeNames[0]) == 32, "32 input codes");
static_assert(sizeof(kOutputCodeNames) / sizeof(kOutputCodeNames[0]) == 19, "19 output codes");
static_assert(sizeof(kWideLoopBandwidthNames) / sizeof(kWideLoopBandwidthNames[0]) == 17, "17 wide");

// Status 4 is the library's own "ERROR"; anything it never gives counts as one.
const char* BitsyncStatusName(int status) {
  return status >= 0 && status < BitsyncStatusNames.Count ? BitsyncStatusNames.Names[status] : "ERROR";
}

TColor BitsyncStatusColour(int status) {
  return status >= 0 && status < BitsyncStatusNames.Count ? BitsyncStatusColours[status] : BitsyncStatusColours[4];
}

// The empty model name stands for "no model": a key present but empty is a
// damaged file, not a model, so it falls back to model 0 like any unknown name.
int ModelIndexFromName(const AnsiString& text) {
  return text.IsEmpty() ? 0 : IndexFromName(ModelNames, text);
}
int InputSourceIndexFromName(const AnsiString& text) { return IndexFromName(InputSourceNames, text); }
int InputCodeIndexFromName(const AnsiString& text) { return IndexFromName(InputCodeNames, text); }
int OutputCodeIndexFromName(const AnsiString& text) { return IndexFromName(OutputCodeNames, text); }
int LoopBandwidthIndexFromName(const AnsiString& text) { return IndexFromName(LoopBandwidthNames, text); }
int WideLoopBandwidthIndexFromName(const AnsiString& text) {
  return IndexFromName(WideLoopBandwidthNames, text);
}

void SetTq27BitsyncSetupDefaults(int model, Tq27BitsyncSetup& setup) {
  setup = Tq27BitsyncSetup{};
  setup.Model = model;
  setup.InputSource = 1;
  setup.InputCode = 0;
  setup.OutputCode = 0;
  setup.BitRate = 1024000;
  setup.LoopBandwidth = GetBitRateRangeIndex(setup.BitRate);
  setup.BitDecisionDetector = 1;
  setup.QuickReactMode = model < 2 ? 1 : 0;
  setup.StartupAutoTestEnabled = 1;
  setup.Pattern15Bit = 1;
}

int MaxBitRate(const Tq27BitsyncSetup& setup) {
  int rate = setup.Model == 0 || setup.Model == 3 ? 25000000 : 10000000;
  switch (setup.InputCode) {
    case 3: case 4: case 5: case 11:  // the biphase codes
      rate /= 2;
      break;
    default:
      break;
  }
  return rate;
}

void BitRateText(int bitRate, AnsiString& text) {
  const double megabits = bitRate * 0.000001;
  text = FloatToFixedText(9, 9, megabits);
  StripTrailingChar(text, ',');
  ReplaceChar(text, ',', '.', false);
  AnsiString whole = text;
  AnsiString fraction;
  if (text.Pos(".") != 0) {
    whole = TextBefore(text, ".");
    fraction = TextAfter(text, ".");
    StripTrailingChar(fraction, '0');
  }
  text = whole + "." + fraction;
  if (text[text.Length()] == '.') text += "0";
  text += " Mbps";
}

const char* LoopBandwidthShownName(int stored, bool extended) {
  if (!extended) return LoopBandwidthNames.NameOf(stored);
  if (stored < 0) return "5.0";
  return stored == 0 ? "" : LoopBandwidthNames.NameOf(stored - 1);
}

// A file holds "8" and "-1" for the extended encoding's ends; read without
// the marker they name nothing, and with it a normal file's "2.0" reads as 0,
// which the send takes as 1. Each end goes to the nearest entry.
void LimitStoredLoopBandwidth(Tq27BitsyncSetup& setup, bool extended) {
  if (!IsNarrowBandwidthModel(setup.Model)) return;
  int& stored = setup.LoopBandwidth;
  const int narrowest = LoopBandwidthNames.Count - 1 + (extended ? 1 : 0);
  const int widest = extended ? -1 : 0;
  if (stored > narrowest) stored = narrowest;
  if (stored < widest) stored = widest;
  if (extended && stored == 0) stored = 1;
}

bool ReadTq27BitsyncSetupKeys(const AnsiString& path, Tq27BitsyncSetup& setup, const AnsiString& section) {
  // Each name key on its own: a missing key leaves its field as it was.
  AnsiString text;
  if (ReadIniString(path, section, "Model", text)) setup.Model = ModelIndexFromName(text);
  if (ReadIniString(path, section, "InputSource", text)) setup.InputSource = InputSourceIndexFromName(text);
  if (ReadIniString(path, section, "InputCode", text)) setup.InputCode = InputCodeIndexFromName(text);
  if (ReadIniString(path, section, "OutputCode", text)) setup.OutputCode = OutputCodeIndexFromName(text);
  if (ReadIniString(path, section, "LoopBandwidth", text)) {
    if (IsWideBandwidthModel(setup.Model)) {
      setup.LoopBandwidth = WideLoopBandwidthIndexFromName(text);
    } else if (IsNarrowBandwidthModel(setup.Model)) {
      if (text == "8")
        setup.LoopBandwidth = 8;
      else if (text == "-1")
        setup.LoopBandwidth = -1;
      else
        setup.LoopBandwidth = LoopBandwidthIndexFromName(text);
    }
  }
  int bitRate = setup.BitRate;
  if (ReadIniIntBase(path, section, "BitRate", 10, bitRate)) setup.BitRate = bitRate;
  for (const FlagKey& flag : kFlagKeys) {
    if (flag.field == &Tq27BitsyncSetup::BerTestingEnabled) {
      setup.BerTestingEnabled = 0;
      continue;
    }
    bool value = false;
    if (ReadIniBool(path, section, flag.key, value)) setup.*flag.field = value ? 1 : 0;
  }
  // A rate the panel could never set (a hand-edited or foreign file) is
  // limited to what the model and input code allow.
  const int maxRate = MaxBitRate(setup);
  if (setup.BitRate > maxRate) setup.BitRate = maxRate;
  if (setup.BitRate < MinBitRate) setup.BitRate = MinBitRate;
  return true;
}

void WriteTq27BitsyncSetupKeys(const AnsiString& path, const AnsiString& section, const Tq27BitsyncSetup& setup) {
  WriteIniString(path, section, "Model", NameForFile(ModelNames, setup.Model));
  WriteIniString(path, section, "InputSource", NameForFile(InputSourceNames, setup.InputSource));
  WriteIniString(path, section, "InputCode", NameForFile(InputCodeNames, setup.InputCode));
  WriteIniString(path, section, "OutputCode", NameForFile(OutputCodeNames, setup.OutputCode));
  if (IsWideBandwidthModel(setup.Model)) {
    WriteIniString(path, section, "LoopBandwidth", NameForFile(WideLoopBandwidthNames, setup.LoopBandwidth));
  } else if (IsNarrowBandwidthModel(setup.Model)) {
    AnsiString value = "-1";
    if (setup.LoopBandwidth >= 0 && setup.LoopBandwidth <= 7)
      value = LoopBandwidthNames.Names[setup.LoopBandwidth];
    else if (setup.LoopBandwidth == 8)
      value = "8";
    WriteIniString(path, section, "LoopBandwidth", value);
  }
  WriteIniInt(path, section, "BitRate", setup.BitRate);
  for (const FlagKey& flag : kFlagKeys) WriteIniBool(path, section, flag.key, setup.*flag.field != 0);
  FlushIniFile(path);
}

/*
 * Holds the name tables of the TQ27 bit synchronizer set-up, the lookups and limits built on them,
 * and the key table that stores a Tq27BitsyncSetup in a settings file. Most stored indexes become
 * names through these tables on write and come back through IndexOf on read. The loop bandwidth
 * has its own text functions, since its list depends on the model, so Model is listed before
 * LoopBandwidth. The bit rate and bit error test keys name LimitBitRate and BitErrorTestOff, which
 * bring a recalled rate into range and turn the test off.
 */
#include "Tq27SetupTables.h"

#include "BitRateRange.h"
#include "Conversions.h"
#include "IniFiles.h"
#include "SetupKeyTable.h"

namespace {

const char* const kModelNames[] = {"TQ26_20", "TQ26_10", "8150RM", "8150RMX", "TQ26V2_20", "TQ26V2_10TQ31", ""};

const char* const kInputSourceNames[] = {
    "SE_INPUT 1 (J1-36)", "SIMULATOR (J1-9)",    "SE_INPUT 3 (J1-37)",  "SE_INPUT 4 (J1-39)",
    "SE_INPUT 5 (J1-34)", "SE_INPUT 6 (J1-42)",  "SE_INPUT 7 ( J1-35)", "SE_INPUT 8 (J1-40)",
    "DIFF_IN1 (J1-34/36)", "(UNUSED/SIM)",       "DIFF_IN3 (J1-35/37)", "DIFF_IN4 (J1-40/39)",
    ""};

// The menu list has the same 13 entries as the input source list, as the asserts below check.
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

// Eight names, indexes 0..7. LoopBandwidthText writes these names for exactly that range.
const char* const kLoopBandwidthNames[] = {"2.0", "1.0", "0.5", "0.2", "0.1", "0.05", "0.02", "0.01"};

const char* const kWideLoopBandwidthNames[] = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6",
                                               "0.7", "0.8", "0.9", "1.0", "1.1", "1.2",
                                               "1.3", "1.4", "1.5", "2.0", "3.0"};

// Statuses 2 and 3 both show as LOCK. The six names pair up with the six colours below.
const char* const kBitsyncStatusNames[] = {"NOCLK_NOSIG", "SEARCH", "LOCK", "LOCK", "ERROR", "DOES NOT EXIST"};

bool IsWideBandwidthModel(int model) { return model == 2 || model == 3; }
bool IsNarrowBandwidthModel(int model) { return model >= 0 && model <= 5 && !IsWideBandwidthModel(model); }

}  // namespace

const NameTable ModelNames = MakeNameTable(kModelNames);
const NameTable InputSourceNames = MakeNameTable(kInputSourceNames);
const NameTable InputSourceMenuNames = MakeNameTable(kInputSourceMenuNames);
const NameTable InputCodeNames = MakeNameTable(kInputCodeNames);
const NameTable OutputCodeNames = MakeNameTable(kOutputCodeNames);
const NameTable LoopBandwidthNames = MakeNameTable(kLoopBandwidthNames);
const NameTable WideLoopBandwidthNames = MakeNameTable(kWideLoopBandwidthNames);
const NameTable BitsyncStatusNames = MakeNameTable(kBitsyncStatusNames);
// One colour per status name, indexed like BitsyncStatusNames.
const TColor BitsyncStatusColours[6] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0x0000FF, 0x808080};

static_assert(sizeof(kModelNames) / sizeof(kModelNames[0]) == 7, "7 models");
static_assert(sizeof(kInputSourceNames) / sizeof(kInputSourceNames[0]) == 13, "13 input sources");
static_assert(sizeof(kInputSourceMenuNames) / sizeof(kInputSourceMenuNames[0]) == 13, "13 menu names");
static_assert(sizeof(kInputCodeNames) / sizeof(kInputCodeNames[0]) == 32, "32 input codes");
static_assert(sizeof(kOutputCodeNames) / sizeof(kOutputCodeNames[0]) == 19, "19 output codes");
static_assert(sizeof(kWideLoopBandwidthNames) / sizeof(kWideLoopBandwidthNames[0]) == 17, "17 wide");

// Status 4 is the library's own "ERROR"; anything it never gives counts as one.
const char* BitsyncStatusName(int status) {
  // A status outside 0..5, such as -1 or 6, shows as ERROR, the same as 4.
  return status >= 0 && status < BitsyncStatusNames.Count ? BitsyncStatusNames.Names[status] : "ERROR";
}

TColor BitsyncStatusColour(int status) {
  // An out-of-range status takes status 4's colour, matching the ERROR name above.
  return status >= 0 && status < BitsyncStatusNames.Count ? BitsyncStatusColours[status] : BitsyncStatusColours[4];
}

// The empty model name stands for "no model": a key present but empty is a
// damaged file, not a model, so it falls back to model 0 like any unknown name.
int ModelIndexFromName(const AnsiString& text) { return text.IsEmpty() ? 0 : ModelNames.IndexOf(text); }
int InputSourceIndexFromName(const AnsiString& text) { return InputSourceNames.IndexOf(text); }
int InputCodeIndexFromName(const AnsiString& text) { return InputCodeNames.IndexOf(text); }
int OutputCodeIndexFromName(const AnsiString& text) { return OutputCodeNames.IndexOf(text); }
int LoopBandwidthIndexFromName(const AnsiString& text) { return LoopBandwidthNames.IndexOf(text); }
int WideLoopBandwidthIndexFromName(const AnsiString& text) { return WideLoopBandwidthNames.IndexOf(text); }

void SetTq27BitsyncSetupDefaults(int model, Tq27BitsyncSetup& setup) {
  // Value-initialises the whole record first, so every field not set below starts from its zero
  // value.
  setup = Tq27BitsyncSetup{};
  setup.Model = model;
  setup.InputSource = 1;
  setup.InputCode = 0;
  setup.OutputCode = 0;
  setup.BitRate = 1024000;
  // The loop bandwidth is derived from the default 1024000 rate, so it follows that default if it
  // changes.
  setup.LoopBandwidth = GetBitRateRangeIndex(setup.BitRate);
  setup.BitDecisionDetector = 1;
  // Quick react mode starts on only for models 0 and 1.
  setup.QuickReactMode = model < 2 ? 1 : 0;
  setup.StartupAutoTestEnabled = 1;
  setup.Pattern15Bit = 1;
}

int MaxBitRate(const Tq27BitsyncSetup& setup) {
  // Models 0 and 3 allow 25000000 and every other model 10000000. For example, model 1 with input
  // code 4 is halved to 5000000.
  int rate = setup.Model == 0 || setup.Model == 3 ? 25000000 : 10000000;
  switch (setup.InputCode) {
    // Indexes 3, 4, 5 and 11 are BIOL, BIOM, BIOS and INV_BIOL in kInputCodeNames.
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
  // Trailing commas are dropped and any remaining comma becomes a point, so the split below always
  // works on a point.
  StripTrailingChar(text, ',');
  ReplaceChar(text, ',', '.', false);
  AnsiString whole = text;
  AnsiString fraction;
  if (text.Pos(".") != 0) {
    whole = TextBefore(text, ".");
    fraction = TextAfter(text, ".");
    // Trailing zeros go only from the fractional part. A text of 1.024000000 becomes 1 and 024,
    // giving 1.024 Mbps.
    StripTrailingChar(fraction, '0');
  }
  text = whole + "." + fraction;
  // AnsiString indexes from 1, so this is the last character. A whole number like 2 ends as "2."
  // and gains a 0, giving 2.0 Mbps.
  if (text[text.Length()] == '.') text += "0";
  text += " Mbps";
}

const char* LoopBandwidthShownName(int stored, bool extended) {
  // The extended list is the normal one shifted by one. Stored 1 shows 2.0, 8 shows 0.01, any
  // negative shows 5.0, and 0 shows empty.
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
  // Normal encoding limits the value to 0..7. Extended allows -1..8 and then moves 0, which names
  // nothing there, up to 1.
  const int narrowest = LoopBandwidthNames.Count - 1 + (extended ? 1 : 0);
  const int widest = extended ? -1 : 0;
  if (stored > narrowest) stored = narrowest;
  if (stored < widest) stored = widest;
  if (extended && stored == 0) stored = 1;
}

namespace {

using S = Tq27BitsyncSetup;

// The loop bandwidth is stored by the name its model's list gives it; the
// narrow models also store the extended list's "8" and "-1". A model without
// a list (the empty one) neither reads nor writes the key.
void LoopBandwidthFromText(S& setup, const AnsiString& text) {
  // A model in neither group leaves LoopBandwidth at whatever it held before the read.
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

bool LoopBandwidthText(const S& setup, AnsiString& text) {
  if (IsWideBandwidthModel(setup.Model)) {
    text = WideLoopBandwidthNames.StoredName(setup.LoopBandwidth);
    return true;
  }
  if (!IsNarrowBandwidthModel(setup.Model)) return false;
  // Any value outside 0..8, for example -5, is written as -1.
  text = "-1";
  if (setup.LoopBandwidth >= 0 && setup.LoopBandwidth <= 7)
    text = LoopBandwidthNames.Names[setup.LoopBandwidth];
  else if (setup.LoopBandwidth == 8)
    text = "8";
  return true;
}

// A rate the panel could never set (a hand-edited or foreign file) is
// limited to what the model and input code allow.
void LimitBitRate(S& setup) {
  // Example: model 1, input code 3, rate 8000000 gives a limit of 5000000, so the rate becomes
  // 5000000.
  const int maxRate = MaxBitRate(setup);
  if (setup.BitRate > maxRate) setup.BitRate = maxRate;
  if (setup.BitRate < MinBitRate) setup.BitRate = MinBitRate;
}

// A recalled set-up never starts the bit error test.
void BitErrorTestOff(S& setup) { setup.BerTestingEnabled = 0; }

// In file order. The model comes first: the loop bandwidth is read by it.
const SetupKey<S> kBitsyncKeys[] = {
    NameKey("Model", &S::Model, ModelNames).ReadBy(ModelIndexFromName),
    NameKey("InputSource", &S::InputSource, InputSourceNames),
    NameKey("InputCode", &S::InputCode, InputCodeNames),
    NameKey("OutputCode", &S::OutputCode, OutputCodeNames),
    TextKey<S>("LoopBandwidth", LoopBandwidthFromText, LoopBandwidthText),
    UnsignedKey("BitRate", &S::BitRate).LimitedBy(LimitBitRate),
    YesNoKey("BitDecisionDetector", &S::BitDecisionDetector),
    YesNoKey("StartupAutoTestEnabled", &S::StartupAutoTestEnabled),
    YesNoKey("Pattern15Bit", &S::Pattern15Bit),
    YesNoKey("NrzlDcOutputDisabledAtSymbolUnlock", &S::NrzlDcOutputDisabledAtSymbolUnlock),
    YesNoKey("NrzlDcOutputDisabledAtEsNo5Db", &S::NrzlDcOutputDisabledAtEsNo5Db),
    YesNoKey("PcmEncoderOutputDisabledAtSymbolUnlock", &S::PcmEncoderOutputDisabledAtSymbolUnlock),
    YesNoKey("PcmEncoderOutputDisabledAtEsNo5Db", &S::PcmEncoderOutputDisabledAtEsNo5Db),
    YesNoKey("BerTestingEnabled", &S::BerTestingEnabled).WrittenOnly().LimitedBy(BitErrorTestOff),
    YesNoKey("ExtBerMode", &S::ExtBerMode),
    YesNoKey("KnownErrorMode", &S::KnownErrorMode),
    YesNoKey("QuickReactMode", &S::QuickReactMode),
    YesNoKey("Do90DegClkOut", &S::Do90DegClkOut),
};

}  // namespace

bool ReadTq27BitsyncSetupKeys(const AnsiString& path, Tq27BitsyncSetup& setup, const AnsiString& section) {
  // Returns true whatever the file held; missing or unknown keys are left to ReadSetupKeys.
  ReadSetupKeys(kBitsyncKeys, path, section, setup);
  return true;
}

void WriteTq27BitsyncSetupKeys(const AnsiString& path, const AnsiString& section, const Tq27BitsyncSetup& setup) {
  WriteSetupKeys(kBitsyncKeys, path, section, setup);
  // The file is flushed once, after the whole section has been written.
  FlushIniFile(path);
}

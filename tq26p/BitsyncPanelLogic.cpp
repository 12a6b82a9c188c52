#include "BitsyncPanelLogic.h"

#include <windows.h>

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "Speaker.h"
#include "Tq27SetupTables.h"
#include "BitRateRange.h"

namespace {
std::vector<PopupEntry> EntriesOf(const NameTable& names, int count, const char* prefix) {
  std::vector<PopupEntry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({AnsiString(prefix) + AnsiString(i), names.NameOf(i), i, true});
  return entries;
}

// The loop bandwidth index that reaches the card for a stored value (the
// card window's send rule): in the extended encoding "5.0" and "2.0" both
// reach the card as 0.
int CardLoopBandwidth(int stored, bool extendedBandwidth) {
  if (!extendedBandwidth) return stored;
  return stored <= 1 ? 0 : stored - 1;
}
}  // namespace

std::vector<PopupEntry> InputSourceMenuEntries(bool extendedInputs, bool lastHidden) {
  std::vector<PopupEntry> entries = EntriesOf(InputSourceMenuNames, extendedInputs ? 13 : 4, "SubMenuInputSource");
  if (lastHidden) entries.back().visible = false;
  return entries;
}

std::vector<PopupEntry> InputCodeMenuEntries() { return EntriesOf(InputCodeNames, 32, "SubMenuInputCode"); }

std::vector<PopupEntry> LoopBandwidthMenuEntries(bool extendedBandwidth) {
  std::vector<PopupEntry> entries;
  if (extendedBandwidth) entries.push_back({"SubMenuLoopBandwidth99", "5.0", -1, true});
  for (PopupEntry entry : EntriesOf(LoopBandwidthNames, 8, "SubMenuLoopBandwidth")) {
    if (extendedBandwidth) entry.tag += 1;
    entries.push_back(entry);
  }
  return entries;
}

std::vector<PopupEntry> OutputCodeMenuEntries() { return EntriesOf(OutputCodeNames, 19, "SubMenuOutputCode"); }

bool InputSourceMarkerPresent() { return DoesFileExist("tulsinar.atf"); }

bool CheckLoopBandwidth(Tq27BitsyncSetup& setup, bool extendedBandwidth) {
  // r is the index of the widest bandwidth the rate allows; a lower index
  // is wider. In the extended encoding the check is made on what reaches
  // the card, and the correction is stored in that encoding.
  int widest = GetBitRateRangeIndex(setup.BitRate);
  if (CardLoopBandwidth(setup.LoopBandwidth, extendedBandwidth) >= widest) return false;
  LogInfoText("Exceeded Maximum Loop BandWidth for Bitrate selected", 0, false);
  LogInfoText(" ... setting to maximum Loop BandWidth", 0, false);
  SpeakerClick();
  Sleep(10);
  SpeakerClick();
  setup.LoopBandwidth = extendedBandwidth ? widest + 1 : widest;
  return true;
}

void ChooseInputSource(Tq27BitsyncSetup& setup, int tag) { setup.InputSource = tag; }

void ChooseInputCode(Tq27BitsyncSetup& setup, int tag, bool extendedBandwidth) {
  setup.InputCode = tag;
  // The rate is taken as unsigned, so a damaged negative rate is lowered too.
  int highest = MaxBitRate(setup);
  if (static_cast<uint32_t>(highest) < static_cast<uint32_t>(setup.BitRate)) {
    setup.BitRate = highest;
    CheckLoopBandwidth(setup, extendedBandwidth);
  }
}

void ChooseLoopBandwidth(Tq27BitsyncSetup& setup, int tag, bool extendedBandwidth) {
  setup.LoopBandwidth = tag;
  CheckLoopBandwidth(setup, extendedBandwidth);
}

void ChooseOutputCode(Tq27BitsyncSetup& setup, int tag) { setup.OutputCode = tag; }

void StoreBitRate(Tq27BitsyncSetup& setup, int bitRate, bool extendedBandwidth) {
  setup.BitRate = bitRate;
  CheckLoopBandwidth(setup, extendedBandwidth);
}

void ToggleFilterMethod(Tq27BitsyncSetup& setup) { setup.BitDecisionDetector = setup.BitDecisionDetector ? 0 : 1; }

void ToggleQuickReact(uint8_t& quickReact) { quickReact = quickReact ? 0 : 1; }

BitsyncSetupTexts BitsyncSetupTextsOf(const Tq27BitsyncSetup& setup, uint8_t quickReact, bool extendedBandwidth) {
  BitsyncSetupTexts texts;
  BitRateText(setup.BitRate, texts.bitRate);
  texts.source = InputSourceMenuNames.NameOf(setup.InputSource);
  texts.inputCode = InputCodeNames.NameOf(setup.InputCode);
  texts.loopBandwidth = LoopBandwidthShownName(setup.LoopBandwidth, extendedBandwidth);
  texts.filterMethod = setup.BitDecisionDetector ? "NONE" : "USE RRC FILTER";
  texts.quickReact = quickReact ? "ON" : "OFF";
  texts.outputCode = OutputCodeNames.NameOf(setup.OutputCode);
  texts.clockOut90 = setup.Do90DegClkOut != 0;
  return texts;
}

/*
 * Maps each channel set-up field to an INI key, with limits that keep values inside the panels'
 * lists. It names the per-card sections and reads or writes every channel section and then every
 * IRIG section, for up to four cards.
 */
#include "Tq31SetupKeys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "IrigSetupKeys.h"
#include "LinkAnalysisLogic.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "SetupKeyTable.h"
#include "SetupPanelLogic.h"

namespace {

using S = Tq31ChannelSetup;

// The detector as the set-up panel offers it: integrate and dump (0, 0), or
// the filter with a roll-off of 0.3 (1, 30) or 0.7 (1, 70).
void LimitDetector(S& setup) {
  // Any nonzero BitDm becomes 1, and then any beta other than 70 becomes 30. For example, BitDm 3
  // with beta 50 gives 1 and 30, while BitDm 0 always gives beta 0.
  if (setup.BitDm == 0) {
    setup.RrcFilterBeta = 0;
    return;
  }
  setup.BitDm = 1;
  if (setup.RrcFilterBeta != 70) setup.RrcFilterBeta = 30;
}

// The rate the panel allows for the input code read with it.
void LimitBitRate(S& setup) {
  // The upper bound depends on the input code, so a rate that is legal for one code may be lowered
  // for another. A rate below kMinBitRate is raised to it.
  setup.Bitrate = std::clamp(setup.Bitrate, kMinBitRate, MaxBitRateForCode(setup.PcmInputCode));
}

// In the record's field order. The index fields are limited to the panels'
// lists as they are read; a hand-edited or foreign file must not send the
// card what no panel can set.
const SetupKey<S> kChannelKeys[] = {
    IntegerKey("BitDm", &S::BitDm),
    IntegerKey("InputImpedence", &S::InputImpedence).Clamped(0, kImpedanceCount - 1),
    IntegerKey("InputSelect", &S::InputSelect).Clamped(0, kPcmSimSource - 1),  // the PCM simulator is a flag
    IntegerKey("Bitrate", &S::Bitrate).LimitedBy(LimitBitRate),
    IntegerKey("PcmInputCode", &S::PcmInputCode).Clamped(0, kPcmCodeCount - 1),
    IntegerKey("PcmOutputCode", &S::PcmOutputCode).Clamped(0, kPcmCodeCount - 1),
    IntegerKey("PcmTapeOutput", &S::PcmTapeOutput).Clamped(0, kPcmCodeCount - 1),
    IntegerKey("LoopBw", &S::LoopBw).Clamped(0, kLoopBandwidthCount - 1),
    YesNoKey("DisableOutputOnPllUnlock", &S::DisableOutputOnPllUnlock),
    YesNoKey("DisableOutputAnEsno5", &S::DisableOutputAnEsno5),
    YesNoKey("DisableOnTapeOutOn", &S::DisableOnTapeOutOn),
    YesNoKey("EnhancedAcqMode", &S::EnhancedAcqMode),
    IntegerKey("RrcFilterBeta", &S::RrcFilterBeta).LimitedBy(LimitDetector),
    IntegerKey("BertPatternSelect", &S::BertPatternSelect).Clamped(0, kPrnPatternCount - 1),
    YesNoKey("BertForceError", &S::BertForceError),
    YesNoKey("BertInvert", &S::BertInvert),
    YesNoKey("BertEnable", &S::BertEnable),
    IntegerKey("BertUserPatLengthMinus1", &S::BertUserPatLengthMinus1)
        .Clamped(kMinUserPatternLength - 1, kMaxUserPatternLength - 1),
    YesNoKey("CombinerEnabled", &S::CombinerEnabled),
    LowByteKey("RrcFilterBeta_0", &S::RrcFilterBeta_0),
    LowByteKey("RrcFilterBeta_1", &S::RrcFilterBeta_1),
    LowByteKey("RrcFilterBeta_2", &S::RrcFilterBeta_2),
    LowByteKey("RrcFilterBeta_3", &S::RrcFilterBeta_3),
    IntegerKey("PcmOutClockPhase", &S::PcmOutClockPhase).Clamped(0, kClockPhaseCount - 1),
    IntegerKey("TapeOutClockPhase", &S::TapeOutClockPhase).Clamped(0, kClockPhaseCount - 1),
    IntegerKey("ModInputSelectM1", &S::ModInputSelectM1).Clamped(0, 7),  // the eight modulation inputs
    YesNoKey("DiffSelectedM1", &S::DiffSelectedM1),
    YesNoKey("IntPrnSrcM1", &S::IntPrnSrcM1),
    YesNoKey("PcmOutM1", &S::PcmOutM1),
    YesNoKey("Tq38PcmSimLoopback", &S::Tq38PcmSimLoopback),
};

}  // namespace

// Card and channel numbers are zero-based. For example, card 1, channel 0 gives "BITSYNC_1_0",
// unlike the caption's "Card 2".
AnsiString Tq31BitsyncSection(int card, int channel) {
  return "BITSYNC_" + AnsiString(std::to_string(card)) + "_" + AnsiString(std::to_string(channel));
}

// Card 2 gives "IRIG_2".
AnsiString Tq31IrigSection(int card) { return "IRIG_" + AnsiString(std::to_string(card)); }

bool ReadTq31ChannelSetupKeys(const AnsiString& path, Tq31ChannelSetup& setup, const AnsiString& section) {
  // The result is always true, because nothing from ReadSetupKeys is passed on.
  ReadSetupKeys(kChannelKeys, path, section, setup);
  return true;
}

bool WriteTq31ChannelSetupKeysChecked(const AnsiString& path, const AnsiString& section,
                                      const Tq31ChannelSetup& setup) {
  return WriteSetupKeys(kChannelKeys, path, section, setup);
}

void WriteTq31ChannelSetupKeys(const AnsiString& path, const AnsiString& section, const Tq31ChannelSetup& setup) {
  // Drops the result of the checked write.
  WriteTq31ChannelSetupKeysChecked(path, section, setup);
}

void ReadTq31CardSections(const AnsiString& path, progtq31class& binding) {
  // Both loops stop at four cards, even if the binding reports more. A channel with no object is
  // skipped.
  for (int card = 0; card < binding.CardCount() && card < 4; ++card) {
    for (int channel = 0; channel < 2; ++channel) {
      if (prog31bitsyncclass* object = binding.Channel(card, channel))
        ReadTq31ChannelSetupKeys(path, object->setup, Tq31BitsyncSection(card, channel));
    }
  }
  // IRIG sections are read only after all the channel sections.
  for (int card = 0; card < binding.CardCount() && card < 4; ++card)
    ReadIrigSetupKeys(path, binding.Slot(card)->irigSetup, Tq31IrigSection(card));
}

bool WriteTq31CardSections(const AnsiString& path, progtq31class& binding) {
  bool written = true;
  for (int card = 0; card < binding.CardCount() && card < 4; ++card) {
    for (int channel = 0; channel < 2; ++channel) {
      if (prog31bitsyncclass* object = binding.Channel(card, channel))
        written = WriteTq31ChannelSetupKeysChecked(path, Tq31BitsyncSection(card, channel), object->setup) && written;
    }
  }
  for (int card = 0; card < binding.CardCount() && card < 4; ++card)
    written = WriteIrigSetupKeys(path, Tq31IrigSection(card), binding.Slot(card)->irigSetup) && written;
  return written;
}

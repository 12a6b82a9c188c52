#include "Tq31SetupKeys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "IniFiles.h"
#include "IrigSetupKeys.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"

namespace {

// The highest bit rate for an input code: biphase, RZ and delay-modulation
// codes (15..24) run at half the rate.
int32_t MaxBitRateForCode(int32_t inputCode) { return inputCode >= 15 && inputCode <= 24 ? 12500000 : 25000000; }
constexpr int32_t MinBitRate = 10;

class KeyReader {
 public:
  KeyReader(const AnsiString& path, const AnsiString& section) : path_(path), section_(section) {}
  // Clamped to [0, max] when max >= 0; the field stays when the key is missing.
  void Int(const char* key, int32_t& field, int max = -1) {
    int value = 0;
    if (!ReadIniInt(path_, section_, key, value)) return;
    if (max >= 0) value = std::clamp(value, 0, max);
    field = value;
  }
  void Byte(const char* key, uint8_t& field) {
    int value = 0;
    if (ReadIniInt(path_, section_, key, value)) field = static_cast<uint8_t>(value & 0xFF);
  }
  void Flag(const char* key, uint8_t& field) {
    bool value = false;
    if (ReadIniBool(path_, section_, key, value)) field = value ? 1 : 0;
  }

 private:
  const AnsiString& path_;
  const AnsiString& section_;
};

class KeyWriter {
 public:
  KeyWriter(const AnsiString& path, const AnsiString& section) : path_(path), section_(section) {}
  void Int(const char* key, int32_t value) { ok_ = WriteIniInt(path_, section_, key, value) && ok_; }
  void Flag(const char* key, uint8_t value) { ok_ = WriteIniBool(path_, section_, key, value != 0) && ok_; }
  bool Ok() const { return ok_; }

 private:
  const AnsiString& path_;
  const AnsiString& section_;
  bool ok_ = true;
};

// The detector as the set-up panel offers it: integrate and dump (0, 0), or
// the filter with a roll-off of 0.3 (1, 30) or 0.7 (1, 70).
void LimitDetector(Tq31ChannelSetup& setup) {
  if (setup.BitDm == 0) {
    setup.RrcFilterBeta = 0;
    return;
  }
  setup.BitDm = 1;
  if (setup.RrcFilterBeta != 70) setup.RrcFilterBeta = 30;
}

}  // namespace

AnsiString Tq31BitsyncSection(int card, int channel) {
  return "BITSYNC_" + AnsiString(std::to_string(card)) + "_" + AnsiString(std::to_string(channel));
}

AnsiString Tq31IrigSection(int card) { return "IRIG_" + AnsiString(std::to_string(card)); }

bool ReadTq31ChannelSetupKeys(const AnsiString& path, Tq31ChannelSetup& setup, const AnsiString& section) {
  KeyReader read(path, section);
  read.Int("BitDm", setup.BitDm);
  read.Int("InputImpedence", setup.InputImpedence, 3);
  read.Int("InputSelect", setup.InputSelect, 3);
  read.Int("Bitrate", setup.Bitrate);
  read.Int("PcmInputCode", setup.PcmInputCode, 26);
  read.Int("PcmOutputCode", setup.PcmOutputCode, 26);
  read.Int("PcmTapeOutput", setup.PcmTapeOutput, 26);
  read.Int("LoopBw", setup.LoopBw, 7);
  read.Flag("DisableOutputOnPllUnlock", setup.DisableOutputOnPllUnlock);
  read.Flag("DisableOutputAnEsno5", setup.DisableOutputAnEsno5);
  read.Flag("DisableOnTapeOutOn", setup.DisableOnTapeOutOn);
  read.Flag("EnhancedAcqMode", setup.EnhancedAcqMode);
  read.Int("RrcFilterBeta", setup.RrcFilterBeta);
  read.Int("BertPatternSelect", setup.BertPatternSelect, 19);
  read.Flag("BertForceError", setup.BertForceError);
  read.Flag("BertInvert", setup.BertInvert);
  read.Flag("BertEnable", setup.BertEnable);
  read.Int("BertUserPatLengthMinus1", setup.BertUserPatLengthMinus1, 31);
  read.Flag("CombinerEnabled", setup.CombinerEnabled);
  read.Byte("RrcFilterBeta_0", setup.RrcFilterBeta_0);
  read.Byte("RrcFilterBeta_1", setup.RrcFilterBeta_1);
  read.Byte("RrcFilterBeta_2", setup.RrcFilterBeta_2);
  read.Byte("RrcFilterBeta_3", setup.RrcFilterBeta_3);
  read.Int("PcmOutClockPhase", setup.PcmOutClockPhase, 3);
  read.Int("TapeOutClockPhase", setup.TapeOutClockPhase, 3);
  read.Int("ModInputSelectM1", setup.ModInputSelectM1, 7);
  read.Flag("DiffSelectedM1", setup.DiffSelectedM1);
  read.Flag("IntPrnSrcM1", setup.IntPrnSrcM1);
  read.Flag("PcmOutM1", setup.PcmOutM1);
  read.Flag("Tq38PcmSimLoopback", setup.Tq38PcmSimLoopback);
  // A hand-edited or foreign file must not send the card what no panel can
  // set: the bit rate after the input code it depends on, and the detector.
  setup.Bitrate = std::clamp(setup.Bitrate, MinBitRate, MaxBitRateForCode(setup.PcmInputCode));
  LimitDetector(setup);
  return true;
}

bool WriteTq31ChannelSetupKeysChecked(const AnsiString& path, const AnsiString& section,
                                      const Tq31ChannelSetup& setup) {
  KeyWriter write(path, section);
  write.Int("BitDm", setup.BitDm);
  write.Int("InputImpedence", setup.InputImpedence);
  write.Int("InputSelect", setup.InputSelect);
  write.Int("Bitrate", setup.Bitrate);
  write.Int("PcmInputCode", setup.PcmInputCode);
  write.Int("PcmOutputCode", setup.PcmOutputCode);
  write.Int("PcmTapeOutput", setup.PcmTapeOutput);
  write.Int("LoopBw", setup.LoopBw);
  write.Flag("DisableOutputOnPllUnlock", setup.DisableOutputOnPllUnlock);
  write.Flag("DisableOutputAnEsno5", setup.DisableOutputAnEsno5);
  write.Flag("DisableOnTapeOutOn", setup.DisableOnTapeOutOn);
  write.Flag("EnhancedAcqMode", setup.EnhancedAcqMode);
  write.Int("RrcFilterBeta", setup.RrcFilterBeta);
  write.Int("BertPatternSelect", setup.BertPatternSelect);
  write.Flag("BertForceError", setup.BertForceError);
  write.Flag("BertInvert", setup.BertInvert);
  write.Flag("BertEnable", setup.BertEnable);
  write.Int("BertUserPatLengthMinus1", setup.BertUserPatLengthMinus1);
  write.Flag("CombinerEnabled", setup.CombinerEnabled);
  write.Int("RrcFilterBeta_0", setup.RrcFilterBeta_0);
  write.Int("RrcFilterBeta_1", setup.RrcFilterBeta_1);
  write.Int("RrcFilterBeta_2", setup.RrcFilterBeta_2);
  write.Int("RrcFilterBeta_3", setup.RrcFilterBeta_3);
  write.Int("PcmOutClockPhase", setup.PcmOutClockPhase);
  write.Int("TapeOutClockPhase", setup.TapeOutClockPhase);
  write.Int("ModInputSelectM1", setup.ModInputSelectM1);
  write.Flag("DiffSelectedM1", setup.DiffSelectedM1);
  write.Flag("IntPrnSrcM1", setup.IntPrnSrcM1);
  write.Flag("PcmOutM1", setup.PcmOutM1);
  write.Flag("Tq38PcmSimLoopback", setup.Tq38PcmSimLoopback);
  return write.Ok();
}

void WriteTq31ChannelSetupKeys(const AnsiString& path, const AnsiString& section, const Tq31ChannelSetup& setup) {
  WriteTq31ChannelSetupKeysChecked(path, section, setup);
}

void ReadTq31CardSections(const AnsiString& path, progtq31class& binding) {
  for (int card = 0; card < binding.CardCount() && card < 4; ++card) {
    for (int channel = 0; channel < 2; ++channel) {
      if (prog31bitsyncclass* object = binding.Channel(card, channel))
        ReadTq31ChannelSetupKeys(path, object->setup, Tq31BitsyncSection(card, channel));
    }
  }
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

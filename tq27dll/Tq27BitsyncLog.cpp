// The two log dumps written when the debug marker "debugtq26.dbg" is present.
#include <string>

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "Tq27Bitsync.h"

namespace {

// Indexed by setup.Model; LogBitsyncSetup checks the index against 0..6 before it reads the table,
// so every other value goes to the UNKNOWN MODEL text instead.
const char* const kModelNames[7] = {"TQ26_20",   "TQ26_10",       "8150RM", "8150RMX",
                                    "TQ26V2_20", "TQ26V2_10TQ31", ""};

// Every number in both dumps goes through here, so integer and byte fields are widened to double
// first and printed at the width the caller gives.
AnsiString Number(int width, double value) { return FloatToFixedText(width, 0, value); }

// Logs a dash line and then sleeps 10 ms through the card port; LogBitsyncStatusReads calls it
// after each group of readings.
void Separator() {
  LogInfoText("-", 0, false);
  CardPort().sleepMs(10);
}

}  // namespace

void LogBitsyncSetup(Tq27BitsyncSetup setup) {
  // An out-of-range model still logs a line. For example, Model 9 prints "UNKNOWN MODEL " followed
  // by 9 padded to width 4.
  const AnsiString model = setup.Model >= 0 && setup.Model <= 6
                               ? AnsiString(kModelNames[setup.Model])
                               : AnsiString("UNKNOWN MODEL ") + Number(4, setup.Model);
  LogInfoText("The Setup Data Used is as follow:", 0, false);
  LogInfo(AnsiString("Model                             ") + model, 0, false);
  LogInfo(AnsiString("InputSource                       ") + Number(4, setup.InputSource), 0, false);
  LogInfo(AnsiString("InputCode                         ") + Number(4, setup.InputCode), 0, false);
  LogInfo(AnsiString("OutputCode                        ") + Number(4, setup.OutputCode), 0, false);
  LogInfo(AnsiString("LoopBandwidth                     ") + Number(4, setup.LoopBandwidth), 0,
          false);
  LogInfo(AnsiString("BitRate                           ") + Number(14, setup.BitRate), 0, false);
  // Pairs each label with its byte field so that one loop can log all twelve switches the same
  // way.
  const struct {
    const char* label;
    uint8_t value;
  } flags[] = {
      {"BitDecisionDetector (k^2 or I&D)  ", setup.BitDecisionDetector},
      {"StartupAutoTestEnabled  ", setup.StartupAutoTestEnabled},
      {"Pattern15Bit  ", setup.Pattern15Bit},
      {"NrzlDcOutputDisabledAtSymbolUnlock  ", setup.NrzlDcOutputDisabledAtSymbolUnlock},
      {"NrzlDcOutputDisabledAtEsNo5Db  ", setup.NrzlDcOutputDisabledAtEsNo5Db},
      {"PcmEncoderOutputDisabledAtSymbolUnlock  ", setup.PcmEncoderOutputDisabledAtSymbolUnlock},
      {"PcmEncoderOutputDisabledAtEsNo5Db  ", setup.PcmEncoderOutputDisabledAtEsNo5Db},
      {"BerTestingEnabled  ", setup.BerTestingEnabled},
      {"ExtBerMode  ", setup.ExtBerMode},
      {"KnownErrorMode  ", setup.KnownErrorMode},
      {"QuickReactMode  ", setup.QuickReactMode},
      {"Do90DegClkOut  ", setup.Do90DegClkOut},
  };
  // Only zero prints as No; any other byte value, not just 1, prints as Yes.
  for (const auto& flag : flags) LogInfo(AnsiString(flag.label) + BoolToYesNo(flag.value != 0), 0, false);
}

// Each reading is logged only if the one before it succeeded, so the first failure ends the dump
// without the DONE line. The configuration read at the start also re-runs everything
// GetBitsyncConfiguration sets: specialCommands, firmwareRevision, newFormat and bMode.
void tq27bitsyncclass::LogBitsyncStatusReads() {
  LogInfo("<<<<<<<<<<<< Status Reads from The Bitsync >>>>>>>>>>>>>>>", 0, false);
  bool option20MBit = false, optionBert = false;
  int32_t version = 0, revision = 0;
  // After five failed attempts, GetBitsyncConfiguration clears specialCommands, so every later
  // special request would be refused as well.
  if (!GetBitsyncConfiguration(&option20MBit, &optionBert, &version, &revision)) return;
  LogInfo(AnsiString("option20mbit = ") + BoolToYesNo(option20MBit), 0, false);
  LogInfo(AnsiString("optionbert = ") + BoolToYesNo(optionBert), 0, false);
  LogInfo(AnsiString("firmwareversionhi = ") + IntToHexText(version, 8, true), 0, false);
  LogInfo(AnsiString("firmwareversionlo = ") + IntToHexText(revision, 8, true), 0, false);
  Separator();

  int32_t bitRate = 0;
  // A disabled special command returns true without writing, so the line logs the 0 set just above
  // rather than a value read from the card.
  if (!GetBitsyncProgrammedBitRate(&bitRate)) return;
  LogInfo(AnsiString("bitrate = ") + Number(12, bitRate), 0, false);
  Separator();

  int32_t code = 0;
  if (!GetBitsyncProgrammedInputCode(&code)) return;
  LogInfo(AnsiString("inputcode = ") + Number(12, code), 0, false);
  Separator();

  code = 0;
  if (!GetBitsyncProgrammedOutputCode(&code)) return;
  LogInfo(AnsiString("outputcode = ") + Number(12, code), 0, false);
  Separator();

  uint8_t loopBw = 0;
  if (!GetBitsyncProgrammedLoopBw(&loopBw)) return;
  LogInfo(AnsiString("loopbw = ") + Number(12, loopBw), 0, false);
  Separator();

  uint8_t bits[5] = {};
  // GetBIT copies reply bytes 2 to 6 into these five slots in label order.
  if (!GetBIT(&bits[0], &bits[1], &bits[2], &bits[3], &bits[4])) return;
  const char* const labels[5] = {"overallbitstatus = ", "serialinterfacestatus = ",
                                 "internalswversionstatus = ", "syncpcmgenstatus = ",
                                 "powermonitorstatus = "};
  for (int i = 0; i < 5; ++i) LogInfo(AnsiString(labels[i]) + Number(12, bits[i]), 0, false);
  Separator();
  LogInfoText("------------ DONE with Status Reads from The Bitsync ---------------", 0, false);
}

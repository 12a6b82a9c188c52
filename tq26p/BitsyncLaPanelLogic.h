/*
 * Declares the window-free logic of the link-analysis page: the BERT toggle, the check-box
 * transfer both ways, and the structs of texts and lamp colours that the page copies onto its
 * controls. Three shared colours give each lamp its meaning: set, clear, and not applicable.
 */
#pragma once
// The link-analysis panel's edits, texts and lamp colours, free of windows.
#include "AnsiString.h"
#include "Graphics.h"
#include "Tq27Api.h"
#include "progtq27unit.h"

// The four clickable BERT settings.
enum class BertSetting { BertMode, PatternSource, PatternBit, ForcedError };
// Flips the chosen setting's byte, writing 1 for 0 and 0 for any nonzero value.
void ToggleBertSetting(Tq27BitsyncSetup& setup, BertSetting setting);

// The five check boxes, in the panel's order.
struct LaCheckBoxes {
  // Both LaCheckBoxesOf and StoreLaCheckBoxes depend on this field order.
  bool enableAutoTest, nrzlDisableUnlock, nrzlDisableEsno, pcmDisableUnlock, pcmDisableEsno;
};
LaCheckBoxes LaCheckBoxesOf(const Tq27BitsyncSetup& setup);
void StoreLaCheckBoxes(Tq27BitsyncSetup& setup, const LaCheckBoxes& boxes);

struct LaSetupTexts {
  AnsiString bertMode, patternSource, patternBit, forcedError;
  // True exactly when BerTestingEnabled is nonzero.
  bool bertRowsVisible;
};
LaSetupTexts LaSetupTextsOf(const Tq27BitsyncSetup& setup);

struct LaValueTexts {
  AnsiString bitRate, errorCount, clockCount, offsetFreq, signalVoltage, esNo, ber;
};
LaValueTexts LaValueTextsOf(const Tq27LinkAnalysisRecord& values, bool berTesting);

constexpr TColor LampSet = clLime;
constexpr TColor LampClear = clRed;
// Used where a value does not apply: the link lamps while BER testing is off, and gen[6] while its
// bit is clear.
constexpr TColor LampOff = clGray;

struct LaStatusLamps {
  TColor bitsyncStatus, inputSignalThreshold, pllLocked, inputQualityThreshold;
  TColor prnPatternLocked, prnPatternSyncLost, errorCountOverflow;
};
LaStatusLamps LaStatusLampsOf(int bitsyncStatus, const Tq27LinkAnalysisRecord& values, bool berTesting);

struct LaBitLamps {
  TColor bit0, bit1, bit3, bit4, bit5, bit7;
  TColor sintf[5];  // [1]..[4]; [0] unused
  TColor gen[7];    // [1]..[4] and [6]; [0] and [5] unused
  TColor pw[6];
  AnsiString swVersion;
};
// Reads only BitBytes[0] to BitBytes[4] of the record.
LaBitLamps LaBitLampsOf(const Tq27LinkAnalysisRecord& values);

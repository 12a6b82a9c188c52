#pragma once
// The TQ27 set-up record's name tables, the defaults of a fresh set-up, the
// bit-rate text and maximum rate, and the BITSYNC keys of the set-up files.
#include "AnsiString.h"
#include "Graphics.h"
#include "NameTable.h"
#include "Tq27Api.h"

extern const NameTable ModelNames;                // 7: "TQ26_20" .. 6 ""
extern const NameTable InputSourceNames;          // 13: "SE_INPUT 1 (J1-36)" .. 12 ""
extern const NameTable InputSourceMenuNames;      // 13: "SE_INPUT 1" .. "AUX_INPUT"
extern const NameTable InputCodeNames;            // 32: "NRZL" .. "INV_RNRZ9"
extern const NameTable OutputCodeNames;           // 19: "NRZL" .. "RNRZ23", "RNRZ9"
extern const NameTable LoopBandwidthNames;        // 8: "2.0" .. "0.01"
extern const NameTable WideLoopBandwidthNames;    // 17: "0.1" .. "3.0" (models 2 and 3)
extern const NameTable BitsyncStatusNames;        // 6: "NOCLK_NOSIG" .. "DOES NOT EXIST"
extern const TColor BitsyncStatusColours[6];      // 0x00BBGGRR

constexpr int ModelUnnamed = 6;  // the model with the empty name

// The status name and shape colour for a status from the card library; a
// value outside 0..5 shows as "ERROR" in red.
const char* BitsyncStatusName(int status);
TColor BitsyncStatusColour(int status);

// The index of the first entry equal to text (exact, case-sensitive), 0 when
// none is. An empty text matches the empty entry of InputSourceNames (12);
// it does not match ModelNames (a damaged "Model=" reads as model 0).
int ModelIndexFromName(const AnsiString& text);
int InputSourceIndexFromName(const AnsiString& text);
int InputCodeIndexFromName(const AnsiString& text);
int OutputCodeIndexFromName(const AnsiString& text);
int LoopBandwidthIndexFromName(const AnsiString& text);
int WideLoopBandwidthIndexFromName(const AnsiString& text);

void SetTq27BitsyncSetupDefaults(int model, Tq27BitsyncSetup& setup);

// The highest bit rate (bps) of the set-up's model and input code.
int MaxBitRate(const Tq27BitsyncSetup& setup);
// The lowest bit rate the set-up panel accepts.
constexpr int MinBitRate = 10;

// The bit rate as the set-up panel shows it: 1024000 -> "1.024 Mbps".
void BitRateText(int bitRate, AnsiString& text);

// The loop bandwidth name the set-up panel shows for a stored value, in the
// normal or the extended ("kembravo.atf") encoding; "" for a value that has
// no entry.
const char* LoopBandwidthShownName(int stored, bool extended);

// Brings a read loop bandwidth of a narrow-bandwidth model into the encoding
// in use (normal 0..7; extended -1 and 1..8), so that the set-up panel names
// it and the card gets what it shows. Other models keep theirs.
void LimitStoredLoopBandwidth(Tq27BitsyncSetup& setup, bool extended);

// The keys of one "BITSYNC_" + card section.
bool ReadTq27BitsyncSetupKeys(const AnsiString& path, Tq27BitsyncSetup& setup,
                              const AnsiString& section);
void WriteTq27BitsyncSetupKeys(const AnsiString& path, const AnsiString& section,
                               const Tq27BitsyncSetup& setup);

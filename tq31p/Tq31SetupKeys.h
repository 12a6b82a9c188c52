#pragma once
// The bit synchronizer keys of a TQ31 "BITSYNC_<card>_<channel>" section, in
// the record's field order.
#include "AnsiString.h"
#include "Tq31Api.h"

// A missing key keeps its field. Values are limited to what the panels can
// set: the index fields to their lists, the bit rate to 10..25 000 000
// (12 500 000 with an input code of 15..24), the detector to its three
// choices, the user pattern length to 1..32, the modulation input to 0..7.
// Always true.
bool ReadTq31ChannelSetupKeys(const AnsiString& path, Tq31ChannelSetup& setup, const AnsiString& section);
void WriteTq31ChannelSetupKeys(const AnsiString& path, const AnsiString& section, const Tq31ChannelSetup& setup);
// False when a key could not be written.
bool WriteTq31ChannelSetupKeysChecked(const AnsiString& path, const AnsiString& section,
                                      const Tq31ChannelSetup& setup);

AnsiString Tq31BitsyncSection(int card, int channel);  // "BITSYNC_0_1"
AnsiString Tq31IrigSection(int card);                  // "IRIG_0"

class progtq31class;
// The BITSYNC sections of every channel object and the IRIG section of every
// card below the binding's card count.
void ReadTq31CardSections(const AnsiString& path, progtq31class& binding);
bool WriteTq31CardSections(const AnsiString& path, progtq31class& binding);

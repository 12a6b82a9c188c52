/*
 * Builds one TQ31 card: the constructor opens the PCI card through P9080_Open, checks that the
 * card's register space is active, writes the card's one-based number to a card register, reads
 * and logs three EEPROM images, then creates the IRIG object and up to two bit synchronizer
 * objects. Each failed step logs and returns early, so later members keep their defaults.
 * OpenSubDevices sets the presence flags that the library reports, and Close releases the
 * sub-objects before the handle they were set up with.
 */
#include "Tq31CardClass.h"

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxEeprom.h"
#include "Tq31BitsyncClass.h"
#include "Tq38Irig.h"

namespace {

constexpr uint8_t kCardNumberReg = 0x20;

// Gives the one-based card number as text, so index 0 is logged as card 1.
AnsiString CardNumber(int index) { return FloatToFixedText(2, 0, index + 1); }

}  // namespace

tq31cardclass::tq31cardclass(int index, const PlxCardRecord& record) : cardIndex(index), cardRecord(record) {
  // A failed open leaves the handle null, which makes Close and WriteCardReg do nothing for this
  // card.
  if (!P9080_Open(&cardHandle, false, &cardRecord)) {
    cardHandle = nullptr;
    LogInfo("Cannot Open the pci card for card " + CardNumber(cardIndex), 1, false);
    return;
  }
  LogInfo("Signature for TQ31 card " + CardNumber(cardIndex) + " is " + "TQ031", 0, false);
  // An inactive space reads 0 everywhere, which would pass for an idle
  // daughter card and a healthy IRIG section.
  if (!CardPort().isSpaceActive(cardHandle, kPlxCardSpace)) {
    LogInfo("Register space 3 is not active for card " + CardNumber(cardIndex) + ", IRIG and bitsync not opened",
            1, false);
    return;
  }
  // Only the low three bits of the one-based number are written; for example, index 2 writes 3.
  WriteCardReg(kCardNumberReg, static_cast<uint8_t>((cardIndex + 1) & 7));
  LogWithLocation(__FILE__, __LINE__, "tq31cardclass::tq31cardclass",
                  ("  ---- Getting Card Configuration Info for card " + CardNumber(cardIndex)).c_str(),
                  cardIndex + 1);
  ReadAndLogEeproms();
  OpenSubDevices();
}

tq31cardclass::~tq31cardclass() { Close(); }

void tq31cardclass::Close() {
  // With no handle nothing was opened. This also lets the destructor follow an explicit Close
  // harmlessly.
  if (!cardHandle) return;
  delete irig;
  irig = nullptr;
  // The loop variable is a reference to each slot, so each slot is nulled after its object is
  // deleted.
  for (auto*& channel : channels) {
    delete channel;
    channel = nullptr;
  }
  // The handle is closed only after the sub-objects that were given it are gone.
  P9080_Close(&cardHandle);
  cardHandle = nullptr;
  irigPresent = false;
  channel0Present = channel1Present = 0;
}

void tq31cardclass::WriteCardReg(uint8_t reg, uint8_t value) {
  if (cardHandle) CardPort().writeByte(cardHandle, kPlxCardSpace, reg, value);
}

void tq31cardclass::ReadAndLogEeproms() {
  const int code = cardIndex + 1;
  LogWithLocation(__FILE__, __LINE__, "tq31cardclass::ReadAndLogEeproms", " ---- Begin Plx EEProms", code);
  LogInfo("PLX Read", code, false);
  // The word counts 64, 160 and 160 match the sizes of the three member arrays.
  ReadPlxEepromWords(cardHandle, 64, plxEepromWords);
  CardPort().sleepMs(1);
  LogInfo("ChA EEPROM Read", code, false);
  ReadChAEepromWords(cardHandle, 160, channelAEepromWords);
  CardPort().sleepMs(1);
  LogInfo("ChB EEPROM Read", code, false);
  ReadChBEepromWords(cardHandle, 160, channelBEepromWords);
  LogEepromWords("Plx eeprom reads", 64, plxEepromWords);
  LogEepromWords("Ch A eeprom reads", 160, channelAEepromWords);
  LogEepromWords("Ch B eeprom reads", 160, channelBEepromWords);
  LogWithLocation(__FILE__, __LINE__, "tq31cardclass::ReadAndLogEeproms", " ---- End Plx EEProms", code);
}

void tq31cardclass::OpenSubDevices() {
  AnsiString error;
  // The flag is raised before the open and dropped again if OpenIrig fails, so a failed IRIG
  // section leaves no object behind.
  irigPresent = true;
  irig = new tq38irigclass(0, 0);
  if (!irig->OpenIrig(cardIndex, cardHandle, &error)) {
    irigPresent = false;
    delete irig;
    irig = nullptr;
    LogInfo("Irig Could Not Be Opened For Card " + CardNumber(cardIndex) + "  er:" + error, 1, false);
  }

  // If channel 0 fails, the loop breaks and channel 1 is never tried. If channel 1 fails, only its
  // slot is left null.
  for (int channel = 0; channel < 2; ++channel) {
    int& present = channel == 0 ? channel0Present : channel1Present;
    present = 1;
    channels[channel] = new tq31bitsyncclass();
    // Clears the text from the previous attempt so that a failure message carries only this
    // channel's error.
    error = AnsiString();
    if (channels[channel]->SetupIoClass(cardIndex, channel, cardHandle, &error)) continue;
    delete channels[channel];
    channels[channel] = nullptr;
    if (channel == 0) {
      channel0Present = 0;
      LogInfo("Bitsync Could Not Be Opened For Card " + CardNumber(cardIndex) + "  er:" + error, 1, false);
      break;
    }
  }
  // Channel 1 takes its feature block from channel 0.
  if (channels[0] && channels[1]) channels[1]->features = channels[0]->features;
  // When channel 0 reports fewer than two enabled channels, channel 1 is reported absent even if
  // its object was built.
  if (channels[0] && channels[0]->features.EnabledChannels < 2) channel1Present = 0;
}

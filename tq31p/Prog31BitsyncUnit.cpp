#include <cstring>

#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "Tq31Globals.h"

void SetTq31ChannelSetupDefaults(Tq31ChannelSetup& setup) {
  std::memset(&setup, 0, offsetof(Tq31ChannelSetup, PcmOutClockPhase));
  setup.Bitrate = 1000000;
  setup.BertPatternSelect = 11;
  setup.BertUserPatLengthMinus1 = 31;
  setup.RrcFilterBeta_0 = 254;
  setup.RrcFilterBeta_1 = 107;
  setup.RrcFilterBeta_2 = 40;
  setup.RrcFilterBeta_3 = 64;
  setup.Tq38PcmSimLoopback = 0;
}

int32_t RaiseCodeForWire(int32_t code) { return code > 14 ? code + 48 : code; }
int32_t LowerCodeFromWire(int32_t code) { return code > 14 ? code - 48 : code; }

namespace {

// The port the binding chose when it opened: the library's, the
// simulation's, or none without a library.
Tq31Port* ChosenPort() { return CardBinding ? CardBinding->ChosenPort() : nullptr; }

}  // namespace

prog31bitsyncclass::prog31bitsyncclass(int card_, int channel_) : card(card_), channel(channel_) {
  std::memset(&setup, 0, sizeof setup);
  std::memset(&gpioToSend, 0, sizeof gpioToSend);
  std::memset(&linkAnalysisRecord, 0, sizeof linkAnalysisRecord);
  std::memset(&linkAnalysisBlock, 0, sizeof linkAnalysisBlock);
  std::memset(&voltages, 0, sizeof voltages);
  std::memset(setupReadBackBuffer, 0, sizeof setupReadBackBuffer);
  std::memset(&receiveBert, 0, sizeof receiveBert);
  std::memset(&extendedStatus, 0, sizeof extendedStatus);
  std::memset(&gpioStatus, 0, sizeof gpioStatus);
  if (card >= 0 && card < Tq31MaxCards && channel >= 0 && channel < Tq31ChannelsPerCard)
    LinkAnalysisVisible[card][channel] = false;
  SetTq31ChannelSetupDefaults(setup);
  setup.Bitrate = (channel + 1) * 1000000;
}

bool prog31bitsyncclass::ReadLaFspEsnoStatus() {
  Tq31Port* port = ChosenPort();
  if (!port || !port->ReadLaFspEsnoStatus(card, channel, linkAnalysisRecord)) return false;
  linkAnalysisBlock = linkAnalysisRecord.Items[channel & 1];
  return true;
}

bool prog31bitsyncclass::ReadVoltsStatus() {
  Tq31Port* port = ChosenPort();
  return port && port->ReadVoltsStatus(card, channel, voltages);
}

bool prog31bitsyncclass::ReadExtendedStatus() {
  Tq31Port* port = ChosenPort();
  return port && port->ReadExtendedStatus(card, channel, extendedStatus);
}

bool prog31bitsyncclass::ReadRxBertStatus() {
  Tq31Port* port = ChosenPort();
  return port && port->ReadRxBertStatus(card, channel, receiveBert);
}

bool prog31bitsyncclass::ReadCurrentSetupStatus() {
  Tq31Port* port = ChosenPort();
  if (!port || !port->ReadCurrentSetupStatus(card, channel, setupReadBack)) return false;
  setupReadBack.PcmInputCode = LowerCodeFromWire(setupReadBack.PcmInputCode);
  setupReadBack.PcmOutputCode = LowerCodeFromWire(setupReadBack.PcmOutputCode);
  setupReadBack.PcmTapeOutput = LowerCodeFromWire(setupReadBack.PcmTapeOutput);
  return true;
}

bool prog31bitsyncclass::ReadGpioStatus() {
  Tq31Port* port = ChosenPort();
  return port && port->ReadGpioStatus(card, gpioStatus);
}

bool prog31bitsyncclass::BuildGpioSetup() {
  // A block built on a failed read would write stale selectors over the
  // other channel's: the caller then sends no GPIO block.
  if (!ReadGpioStatus()) return false;
  Tq31GpioSetup gpio = gpioStatus;
  // This channel's four switch selectors: the even entries for channel 0,
  // the odd ones for channel 1; the other channel's stay as the card has them.
  static const int32_t selectors[4] = {5, 6, 5, 6};
  for (int k = 0; k < 4; ++k) gpio.Selects[2 * k + (channel & 1)] = selectors[k];
  for (uint8_t& flag : gpio.Byte8Flags) flag = 1;
  const int relayCode = 204;
  for (int k = 0; k < 8; ++k) gpio.RelayBits[k] = (relayCode >> k) & 1;
  gpioToSend = gpio;
  return true;
}

// Simulation sends nothing and counts as sent, as the IRIG load does;
// without a library nothing can be sent.
bool prog31bitsyncclass::SendSetup() {
  Tq31Port* port = ChosenPort();
  return port && port->SendSetup(*this);
}

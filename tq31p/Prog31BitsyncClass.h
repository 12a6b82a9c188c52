#pragma once
// One bit synchronizer channel of one card in Tq31P: its set-up as edited,
// saved and sent, and the latest copy of every status record the card
// library returns for it. The only caller of the eight bit synchronizer
// exports, through the port that CardBinding chose.
#include <cstdint>

#include "Tq31Api.h"

// The library's defaults: the first 60 bytes cleared, bit rate 1 000 000,
// PRN pattern 11, user pattern length 32, user pattern FE 6B 28 40, no PCM
// simulator loop-back. The fields from PcmOutClockPhase to PcmOutM1 keep
// what they held.
void SetTq31ChannelSetupDefaults(Tq31ChannelSetup& setup);

// The wire form of the three PCM code numbers: above 14 raised by 48.
int32_t RaiseCodeForWire(int32_t code);
int32_t LowerCodeFromWire(int32_t code);

class prog31bitsyncclass {
 public:
  prog31bitsyncclass(int card, int channel);
  prog31bitsyncclass(const prog31bitsyncclass&) = delete;
  prog31bitsyncclass& operator=(const prog31bitsyncclass&) = delete;

  // The set-up (codes raised for the wire), the GPIO block built from the
  // card's state, then the read-back of both. False when either write failed
  // (the GPIO block is not sent when the card's GPIO state could not be read).
  bool SendSetup();
  // False, with the block to send unchanged, when the GPIO read failed.
  bool BuildGpioSetup();

  bool ReadLaFspEsnoStatus();
  bool ReadVoltsStatus();
  bool ReadExtendedStatus();
  bool ReadRxBertStatus();
  bool ReadCurrentSetupStatus();
  bool ReadGpioStatus();

  int32_t card;
  int32_t channel;
  Tq31ChannelSetup setup;
  Tq31GpioSetup gpioToSend;
  Tq31LaFspEsnoStatus linkAnalysisRecord;  // filled in channel 0's object only
  Tq31LaFspEsnoItem linkAnalysisBlock;     // this channel's item
  Tq31VoltsStatus voltages;                // channel 1's is a copy of channel 0's
  union {
    Tq31CurrentSetupStatus setupReadBack;
    uint8_t setupReadBackBuffer[116];
  };
  Tq31RxBertStatus receiveBert;
  Tq31ExtendedStatus extendedStatus;
  Tq31GpioSetup gpioStatus;
};

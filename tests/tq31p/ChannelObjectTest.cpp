// The channel object: defaults, the send sequence with its code raising and
// GPIO block, the read-back, and the reads.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeTq31Library.h"
#include "Prog31BitsyncClass.h"
#include "Tq31Globals.h"

namespace {

TEST(ChannelDefaults, BitRateFollowsTheChannel) {
  // Constructor arguments are passed as (0, 0) and (0, 1); the default Bitrate differs with the
  // second argument (1000000 for 0, 2000000 for 1), while the BERT, RRC filter and zeroed fields
  // below are the same for both.
  prog31bitsyncclass first(0, 0), second(0, 1);
  EXPECT_EQ(1000000, first.setup.Bitrate);
  EXPECT_EQ(2000000, second.setup.Bitrate);
  for (prog31bitsyncclass* object : {&first, &second}) {
    const Tq31ChannelSetup& s = object->setup;
    EXPECT_EQ(11, s.BertPatternSelect);
    EXPECT_EQ(31, s.BertUserPatLengthMinus1);
    EXPECT_EQ(254, s.RrcFilterBeta_0);
    EXPECT_EQ(107, s.RrcFilterBeta_1);
    EXPECT_EQ(40, s.RrcFilterBeta_2);
    EXPECT_EQ(64, s.RrcFilterBeta_3);
    EXPECT_EQ(0, s.BitDm);
    EXPECT_EQ(0, s.LoopBw);
    EXPECT_EQ(0, s.PcmOutClockPhase);
  }
}

TEST(ChannelDefaults, LibraryDefaultsKeepTheFieldsAfterTheUserPattern) {
  Tq31ChannelSetup s;
  // Filling every byte with 0x5A shows which fields the library defaults overwrite and which keep
  // the fill: PcmOutClockPhase, ModInputSelectM1 and PcmOutM1 keep it, while Tq38PcmSimLoopback is
  // still zeroed.
  std::memset(&s, 0x5A, sizeof s);
  SetTq31ChannelSetupDefaults(s);
  EXPECT_EQ(1000000, s.Bitrate);
  EXPECT_EQ(0, s.InputSelect);
  EXPECT_EQ(0, s.EnhancedAcqMode);
  EXPECT_EQ(0, s.CombinerEnabled);
  EXPECT_EQ(0x5A5A5A5A, s.PcmOutClockPhase);
  EXPECT_EQ(0x5A5A5A5A, s.ModInputSelectM1);
  EXPECT_EQ(0x5A, s.PcmOutM1);
  EXPECT_EQ(0, s.Tq38PcmSimLoopback);
}

TEST(ChannelDefaults, CreationHidesTheLinkAnalysisPage) {
  // The flag is set true beforehand so that a false after construction proves the constructor
  // cleared it for its own card and channel.
  LinkAnalysisVisible[2][1] = true;
  prog31bitsyncclass object(2, 1);
  EXPECT_FALSE(LinkAnalysisVisible[2][1]);
}

TEST(WireCodes, RaisedAboveFourteenAndLoweredBack) {
  struct Case {
    int program, wire;
  } cases[] = {{0, 0}, {14, 14}, {15, 63}, {16, 64}, {26, 74}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.wire, RaiseCodeForWire(c.program)) << c.program;
    EXPECT_EQ(c.program, LowerCodeFromWire(c.wire)) << c.wire;
  }
}

class ChannelSend : public ::testing::Test {
 protected:
  FakeTq31Library library;
  std::unique_ptr<FakeBindingScope> scope;
  void SetUp() override {
    // Each selector starts equal to its index, so any entry a channel's send overwrites shows up
    // as a value different from its position.
    for (int k = 0; k < 8; ++k) library.gpioState.Selects[k] = k % 8;  // 0 1 2 3 4 5 6 7
    // GpioValues[1] and Byte4Flags[2] are seeded so the test can check they pass through the
    // read-modify-write of the GPIO block untouched.
    library.gpioState.GpioValues[1] = 77;
    library.gpioState.Byte4Flags[2] = 1;
    scope = std::make_unique<FakeBindingScope>(library);
  }
};

TEST_F(ChannelSend, SendsTheRaisedCodesThenTheGpioThenReadsBack) {
  prog31bitsyncclass* object = CardBinding->Channel(1, 1);
  ASSERT_NE(nullptr, object);
  object->setup.PcmInputCode = 14;
  object->setup.PcmOutputCode = 15;
  object->setup.PcmTapeOutput = 26;
  library.readBack.PcmInputCode = 63;
  library.readBack.PcmOutputCode = 64;
  library.readBack.PcmTapeOutput = 74;
  library.readBack.Bitrate = 1234;
  // Clearing the call log here keeps any calls made while building the binding out of the expected
  // sequence.
  library.calls.clear();

  EXPECT_TRUE(object->SendSetup());
  // The card's GPIO status is read before the setup is sent and read again after the read-back.
  std::vector<std::string> expected = {"ReadTq31GpioStatus 1", "SetTq31Setup 1 1", "SetTq31GpioSetup 1",
                                       "ReadTq31CurrentSetupStatus 1 1", "ReadTq31GpioStatus 1"};
  EXPECT_EQ(expected, library.calls);
  EXPECT_EQ(14, library.lastSetup.PcmInputCode);
  // 15 is raised to 63 and 26 to 74 in the copy sent, while 14 is at the limit and goes out as is.
  EXPECT_EQ(63, library.lastSetup.PcmOutputCode);
  EXPECT_EQ(74, library.lastSetup.PcmTapeOutput);
  EXPECT_EQ(2000000, library.lastSetup.Bitrate);
  EXPECT_EQ(15, object->setup.PcmOutputCode);  // the object's own set-up is not raised

  // Channel 1's selectors are the odd entries; channel 0's keep the card's.
  const Tq31GpioSetup& sent = library.lastGpioSent;
  int selects[8] = {0, 5, 2, 6, 4, 5, 6, 6};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(selects[k], sent.Selects[k]) << k;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(1, sent.Byte8Flags[k]);
  int relay[8] = {0, 0, 1, 1, 0, 0, 1, 1};  // 204
  for (int k = 0; k < 8; ++k) EXPECT_EQ(relay[k], sent.RelayBits[k]) << k;
  EXPECT_EQ(77, sent.GpioValues[1]);
  EXPECT_EQ(1, sent.Byte4Flags[2]);

  // The read-back is lowered from wire codes: 63 becomes 15, 64 becomes 16, 74 becomes 26.
  EXPECT_EQ(15, object->setupReadBack.PcmInputCode);
  EXPECT_EQ(16, object->setupReadBack.PcmOutputCode);
  EXPECT_EQ(26, object->setupReadBack.PcmTapeOutput);
  EXPECT_EQ(1234, object->setupReadBack.Bitrate);
}

TEST_F(ChannelSend, ChannelZeroSetsTheEvenSelectors) {
  CardBinding->Channel(0, 0)->SendSetup();
  // Against the seeded 0 to 7, channel 0 changes only even-indexed entries (0, 2 and 4 here); the
  // odd ones keep the card's values.
  int selects[8] = {5, 1, 6, 3, 5, 5, 6, 7};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(selects[k], library.lastGpioSent.Selects[k]) << k;
}

TEST_F(ChannelSend, AFailedSetUpStillSendsTheGpioAndReadsBack) {
  library.setupFails = true;
  library.calls.clear();
  // A refused setup makes SendSetup return false without cutting the sequence short.
  EXPECT_FALSE(CardBinding->Channel(0, 0)->SendSetup());
  EXPECT_EQ(1, library.Count("SetTq31GpioSetup"));
  EXPECT_EQ(1, library.Count("ReadTq31CurrentSetupStatus"));
}

TEST_F(ChannelSend, AFailedGpioReadSendsNoGpioBlock) {
  library.gpioReadFails = true;
  library.calls.clear();
  // With no GPIO block read there is nothing to modify, so the GPIO send is skipped, though the
  // channel setup still goes out.
  EXPECT_FALSE(CardBinding->Channel(0, 1)->SendSetup());
  EXPECT_EQ(1, library.Count("SetTq31Setup"));
  EXPECT_EQ(0, library.Count("SetTq31GpioSetup"));
}

TEST_F(ChannelSend, AMissingExportFailsTheCall) {
  // Null entries in the binding's table make the calls that need them return false.
  CardBinding->entries.SetTq31Setup = nullptr;
  CardBinding->entries.ReadTq31VoltsStatus = nullptr;
  EXPECT_FALSE(CardBinding->Channel(0, 0)->SendSetup());
  EXPECT_FALSE(CardBinding->Channel(0, 0)->ReadVoltsStatus());
}

TEST_F(ChannelSend, LinkAnalysisReadKeepsTheChannelsItem) {
  library.laFspEsno.Items[0].Value = 1.5;
  library.laFspEsno.Items[1].Value = 2.5;
  library.laFspEsno.Items[1].Flags[6] = 1;
  prog31bitsyncclass* object = CardBinding->Channel(1, 0);
  EXPECT_TRUE(object->ReadLaFspEsnoStatus());
  // The channel 0 object copies Items[0] into linkAnalysisBlock, while linkAnalysisRecord keeps
  // the whole record, including item 1.
  EXPECT_EQ(1.5, object->linkAnalysisBlock.Value);
  EXPECT_EQ(2.5, object->linkAnalysisRecord.Items[1].Value);
}

}  // namespace

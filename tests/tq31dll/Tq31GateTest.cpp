// A card the library counted but could not open: no IRIG section, no channel
// objects, both flags 0. Built in-process on a card record no bus answers.
#include <gtest/gtest.h>

#include <cstring>

#include "Tq31Api.h"
#include "Tq31CardClass.h"
#include "Tq31Library.h"

namespace {

TEST(Tq31Gate, ACardThatDidNotOpenHasNoIrigAndNoChannels) {
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
  PlxCardRecord record;
  std::memset(&record, 0, sizeof record);
  record.slot = kPlxEmptySlot;
  Tq31Library.count = 1;
  Tq31Library.cards[0] = new tq31cardclass(0, record);
  Tq31Library.mutexes[0] = CreateMutexA(nullptr, FALSE, nullptr);

  int count = -1, channel0[8] = {-1}, channel1[8] = {-1};
  uint8_t reserved = 9;
  EXPECT_EQ(Tq31ApiOpen(&reserved, &count, channel0, channel1), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(channel0[0], 0);
  EXPECT_EQ(channel1[0], 0);

  int status = -5;
  double seconds = -5;
  IrigSetupRecord setup = {};
  EXPECT_EQ(Tq31ApiGetIrigStatus(0, &status), 3);
  EXPECT_EQ(Tq31ApiGetIrigNowtime(0, &seconds), 3);
  EXPECT_EQ(Tq31ApiLoadIrigSetup(0, &setup), 3);
  EXPECT_EQ(status, -5);
  EXPECT_EQ(seconds, -5);

  Tq31VoltsStatus volts;
  Tq31GpioSetup gpio;
  EXPECT_FALSE(ReadTq31VoltsStatus(0, 0, &volts));
  EXPECT_FALSE(ReadTq31GpioStatus(0, &gpio));

  // The summary copes with a card without a channel-0 object.
  LogTq31CardsFound();
  StopTq31Cards();
  EXPECT_EQ(Tq31Library.cards[0], nullptr);
  EXPECT_EQ(Tq31Library.count, 0);
}

}  // namespace

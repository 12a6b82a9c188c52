// The real TQ31DLL.dll under Wine against simulated cards: the road of one
// set-up request end to end, the exports' card and channel checks, the IRIG
// gate and the channel flags that the load decides.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "Tq31LibraryFixture.h"

namespace {

// Two cards, the second single-channel.
std::vector<Tq31BusDevice> TwoCards() {
  return {Tq31Card(4), {"Kind=TQ31", "Bridge=9056", "Bus=2", "Slot=5", "Function=0", "SingleChannel=1"}};
}

struct Opened {
  int count = -1;
  int channel0[8];
  int channel1[8];
  uint8_t reserved = 0xAA;
};

Opened OpenApi(Tq31LibraryFixture& lib) {
  Opened o;
  for (int i = 0; i < 8; ++i) o.channel0[i] = o.channel1[i] = -7;
  EXPECT_EQ(lib.api.Tq31ApiOpen(&o.reserved, &o.count, o.channel0, o.channel1), 0);
  return o;
}

TEST(Tq31Library, ExportsCarryTheirOrdinals) {
  Tq31LibraryFixture lib("ordinals", TwoCards());
  ASSERT_TRUE(lib.Load());
  const char* names[13] = {"Tq31ApiOpen",          "Tq31ApiClose",           "Tq31ApiGetIrigStatus",
                           "Tq31ApiGetIrigNowtime", "Tq31ApiLoadIrigSetup",  "ReadTq31LaFspEsnoStatus",
                           "ReadTq31VoltsStatus",  "ReadTq31CurrentSetupStatus", "ReadTq31RxBertStatus",
                           "ReadTq31ExtendedStatus", "ReadTq31GpioStatus",   "SetTq31GpioSetup",
                           "SetTq31Setup"};
  for (int ordinal = 1; ordinal <= 13; ++ordinal)
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(lib.Module(), MAKEINTRESOURCEA(ordinal))),
              reinterpret_cast<void*>(GetProcAddress(lib.Module(), names[ordinal - 1])))
        << names[ordinal - 1];
}

// The road of one request: a new set-up for card 0, channel 1, then the
// GPIO read, change and write, then the read-backs.
TEST(Tq31Library, SetUpOneChannelEndToEnd) {
  Tq31LibraryFixture lib("road", TwoCards());
  ASSERT_TRUE(lib.Load());
  const Opened o = OpenApi(lib);
  EXPECT_EQ(o.reserved, 0);
  ASSERT_EQ(o.count, 2);
  EXPECT_EQ(o.channel0[0], 1);
  EXPECT_EQ(o.channel1[0], 1);
  EXPECT_EQ(o.channel0[1], 1);
  EXPECT_EQ(o.channel1[1], 0);
  EXPECT_EQ(o.channel0[2], -7);  // entries from the count on are left alone

  Tq31ChannelSetup setup = {};
  setup.BitDm = 1;
  setup.InputSelect = 2;
  setup.Bitrate = 5000000;
  setup.PcmInputCode = 15 + 48;  // code numbers above 14 raised by the program
  setup.PcmOutputCode = 3;
  setup.PcmTapeOutput = 20 + 48;
  setup.LoopBw = 4;
  setup.RrcFilterBeta = 30;
  ASSERT_TRUE(lib.api.SetTq31Setup(0, 1, &setup));

  Tq31GpioSetup gpio;
  std::memset(&gpio, 0xCC, sizeof gpio);
  ASSERT_TRUE(lib.api.ReadTq31GpioStatus(0, &gpio));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gpio.Selects[i], 0);
  const int selectors[4] = {5, 6, 5, 6};
  for (int k = 0; k < 4; ++k) gpio.Selects[2 * k + 1] = selectors[k];  // channel 1: odd entries
  for (uint8_t& flag : gpio.Byte8Flags) flag = 1;
  for (int k = 0; k < 8; ++k) gpio.RelayBits[k] = (204 >> k) & 1;
  ASSERT_TRUE(lib.api.SetTq31GpioSetup(0, &gpio));

  Tq31CurrentSetupStatus current;
  std::memset(&current, 0xCC, sizeof current);
  ASSERT_TRUE(lib.api.ReadTq31CurrentSetupStatus(0, 1, &current));
  EXPECT_EQ(current.BitDm, 1);
  EXPECT_EQ(current.InputSelect, 2);
  EXPECT_EQ(current.Bitrate, 5000000);
  EXPECT_EQ(current.PcmInputCode, 63);
  EXPECT_EQ(current.PcmTapeOutput, 68);
  EXPECT_EQ(current.LoopBw, 4);
  EXPECT_EQ(current.RrcFilterBeta, 30);
  Tq31GpioSetup back;
  ASSERT_TRUE(lib.api.ReadTq31GpioStatus(0, &back));
  EXPECT_EQ(0, std::memcmp(back.Selects, gpio.Selects, sizeof back.Selects));
  EXPECT_EQ(0, std::memcmp(back.RelayBits, gpio.RelayBits, sizeof back.RelayBits));
  lib.Unload();

  const std::vector<std::string> expected = {
      "2000",                               // ping at load
      "1001 1A 00 00 00 00 00", "1001 1A 01 00 00 00 00", "1001 1A 04 00 00 00 00",
      "1001 02 00 00 00 00 00", "1001 03 00 00 00 00 00", "1001 04 00 00 00 00 00",
      "1000 49 00 4C 4B 40 3F 03 44 04 1E 00 00 00 00 00 00 00 00 00 00",
      "2006",
      "1006 50 60 50 60 00 00 00 00 0F CC",
      "2002 01",
      "2006",
  };
  EXPECT_EQ(lib.JournalLines(), expected);

  // Each card's number register holds its index + 1.
  const std::vector<std::string> registers = lib.RegisterLines();
  EXPECT_EQ(std::count(registers.begin(), registers.end(), "D1 W S3 0020 01"), 1);
  EXPECT_EQ(std::count(registers.begin(), registers.end(), "D2 W S3 0020 02"), 1);

  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "--------------------DLL START----------------------"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "DLL Version 1.00"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Signature for TQ31 card 1 is TQ031"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Ping the Tq31 Success."), 2);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "  Total Tq31 Cards 2"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "  Num TQ31 Channels Used is 2"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "  Num TQ31 Channels Used is 1"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "  Dsp Ver Date = 2026 1217"), 2);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "------------ Ch B eeprom reads------------ "), 2);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "FAILED"), 0);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "--------------------DLL END----------------------"), 1);
}

TEST(Tq31Library, BitsyncExportsCheckCardChannelAndRecord) {
  Tq31LibraryFixture lib("checks", TwoCards());
  ASSERT_TRUE(lib.Load());
  Tq31ExtendedStatus extended;
  Tq31VoltsStatus volts;
  Tq31GpioSetup gpio = {};
  Tq31ChannelSetup setup = {};
  // Card indexes outside the two found: refused with a log line each.
  for (int card : {-1, 2, 8}) {
    SCOPED_TRACE(card);
    EXPECT_FALSE(lib.api.ReadTq31ExtendedStatus(card, 0, &extended));
    EXPECT_FALSE(lib.api.ReadTq31GpioStatus(card, &gpio));
    EXPECT_FALSE(lib.api.SetTq31Setup(card, 0, &setup));
  }
  // Channels other than 0 and 1.
  for (int channel : {-1, 2}) {
    EXPECT_FALSE(lib.api.ReadTq31ExtendedStatus(0, channel, &extended));
    EXPECT_FALSE(lib.api.SetTq31Setup(0, channel, &setup));
  }
  // The single-channel card reports channel 1 absent, yet its channel-1
  // object exists, and the call reaches the card.
  EXPECT_TRUE(lib.api.ReadTq31ExtendedStatus(1, 1, &extended));
  EXPECT_DOUBLE_EQ(extended.EsNo, 16.5);
  EXPECT_TRUE(lib.api.ReadTq31VoltsStatus(1, 1, &volts));
  // Null records are refused, not written through.
  EXPECT_FALSE(lib.api.ReadTq31ExtendedStatus(0, 0, nullptr));
  EXPECT_FALSE(lib.api.ReadTq31LaFspEsnoStatus(0, 0, nullptr));
  EXPECT_FALSE(lib.api.ReadTq31VoltsStatus(0, 0, nullptr));
  EXPECT_FALSE(lib.api.ReadTq31CurrentSetupStatus(0, 0, nullptr));
  EXPECT_FALSE(lib.api.ReadTq31RxBertStatus(0, 0, nullptr));
  EXPECT_FALSE(lib.api.ReadTq31GpioStatus(0, nullptr));
  EXPECT_FALSE(lib.api.SetTq31GpioSetup(0, nullptr));
  EXPECT_FALSE(lib.api.SetTq31Setup(0, 0, nullptr));
  int count = -1;
  EXPECT_EQ(lib.api.Tq31ApiOpen(nullptr, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 2);
  lib.Unload();

  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Not enough cards for this call"), 9);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Tq31DllMainUnit.cpp:"), 9);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, " SetTq31Setup()] Not enough cards for this call"), 3);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "-00001  "), 3);  // code = the card index
}

// Holds a named mutex on its own thread until told to let go, or abandons it.
class MutexHolder {
 public:
  MutexHolder(const char* name, bool abandon) {
    held_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, name, abandon] {
      HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(held_);
      if (!abandon) {
        WaitForSingleObject(done_, INFINITE);
        ReleaseMutex(mutex);
      }
      CloseHandle(mutex);
    });
    WaitForSingleObject(held_, INFINITE);
    if (abandon) thread_.join();
  }
  ~MutexHolder() {
    SetEvent(done_);
    if (thread_.joinable()) thread_.join();
    CloseHandle(held_);
    CloseHandle(done_);
  }

 private:
  HANDLE held_, done_;
  std::thread thread_;
};

TEST(Tq31Library, IrigGate) {
  // Card 1's IRIG section never clears its busy bit: a seed cannot be loaded.
  Tq31LibraryFixture lib("irig", {Tq31Card(4), Tq31Card(5, {"IrigStuckBusy=1"})});
  ASSERT_TRUE(lib.Load());
  int status = -5;
  double seconds = -5;
  IrigSetupRecord setup = {};
  setup.SourceExternal = 1;
  setup.SourceFormat = 0;

  // Not opened: 1 for every card, nothing written.
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 1);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigNowtime(0, &seconds), 1);
  EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(5, &setup), 1);
  EXPECT_EQ(status, -5);
  EXPECT_EQ(seconds, -5);

  OpenApi(lib);
  for (int card : {-1, 2, 8}) {
    EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(card, &status), 2) << card;
    EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(card, &setup), 2) << card;
  }
  EXPECT_EQ(status, -5);
  EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(0, &setup), 0);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 0);
  EXPECT_EQ(status, 1);  // external source, no error, busy or flywheel
  EXPECT_EQ(lib.api.Tq31ApiGetIrigNowtime(0, &seconds), 0);
  EXPECT_GE(seconds, 0.0);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, nullptr), 4);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigNowtime(0, nullptr), 5);
  EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(0, nullptr), 6);
  IrigSetupRecord internalClock = {};
  EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(1, &internalClock), 6);

  lib.api.Tq31ApiClose();
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 1);
  OpenApi(lib);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 0);

  // Another owner holds card 0's lock: 7 each time, logged ten times only.
  {
    MutexHolder holder("TQ31_CARD_0_IO_MUTEX", false);
    status = -5;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 7);
    EXPECT_EQ(status, -5);
    EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(1, &status), 0);  // the other card is free
  }
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 0);

  // An owner that ended holding card 1's lock: reported like a time-out, and
  // the lock is free again for the next call.
  { MutexHolder abandoned("TQ31_CARD_1_IO_MUTEX", true); }
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(1, &status), 7);
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(1, &status), 0);
  lib.Unload();

  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "IRIG SET TIME FAIL\r\n"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "002700  "), 10);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Tq26 Mutex is locked."), 10);  // the 12th failure is past the limit
}

// One load with a card per fault knob: the two flags Tq31ApiOpen reports.
TEST(Tq31Library, ChannelFlagsOfEachKindOfCard) {
  const struct {
    const char* knob;
    int channel0, channel1;
  } rows[] = {
      {"", 1, 1},
      {"SingleChannel=1", 1, 0},
      {"NoDaughterCard=1", 0, 0},
      {"SilentDaughterCard=1", 0, 0},
      {"TxNeverReady=1", 0, 0},
      {"FailFeatureQuery=2", 1, 0},  // one channel counted before the failure
      {"FailFeatureQuery=4", 1, 1},  // both counted, the serial query failed
      {"LateReplyPolls=60", 1, 1},   // late but within the second of the timed mode
  };
  std::vector<Tq31BusDevice> devices;
  for (size_t i = 0; i < std::size(rows); ++i)
    devices.push_back(Tq31Card(int(i) + 1, rows[i].knob[0] ? std::vector<std::string>{rows[i].knob}
                                                              : std::vector<std::string>{}));
  devices.push_back(Tq31Card(20));  // a ninth card: eight is the most
  Tq31LibraryFixture lib("flags", devices);
  ASSERT_TRUE(lib.Load());
  const Opened o = OpenApi(lib);
  ASSERT_EQ(o.count, 8);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(o.channel0[i], rows[i].channel0) << rows[i].knob;
    EXPECT_EQ(o.channel1[i], rows[i].channel1) << rows[i].knob;
  }
  lib.Unload();
  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "er:Status Indicates NO Daughter Card PRESENT"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "er:Status Indicates NO TQ31 BITSYNC PRESENT"), 2);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "  No TQ31 bitsync channel on this card"), 3);
  // The silent card's ping and the two feature queries that got no answer.
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "timeout  "), 3);
}

// "38as31.txt" counts TQ38 cards in place of TQ31 cards; "debugtq26.dbg" logs
// every register write of the daughter card.
TEST(Tq31Library, MarkerFilesInTheWorkingFolder) {
  Tq31LibraryFixture lib("markers", {Tq31Card(4, {"SubsystemId=0x0380B00B"}), Tq31Card(5)});
  for (const char* marker : {"38as31.txt", "debugtq26.dbg"}) {
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  const bool loaded = lib.Load();
  Opened o;
  if (loaded) o = OpenApi(lib);
  lib.Unload();
  DeleteFileA("38as31.txt");
  DeleteFileA("debugtq26.dbg");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(o.count, 1);  // the TQ38 stand-in only
  EXPECT_EQ(o.channel0[0], 1);

  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "HAVE FAKE 31 USING AN TQ38..REMOVE THE FILE 38AS31.TXT FOR SHIPPING"), 1);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, std::string(67, '=') + "\r\n"), 4);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Sub Vendor ID 0380B00B"), 2);
  // Probe and bring-up each set the baud rate and the port once.
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "      Bitsync Register Write ---  Reg : 0x23 , Data : 0xFE"), 2);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "      Bitsync Register Write ---  Reg : 0x2D , Data : 0x02"), 2);
  // Every FIFO byte of the ping (6) and the six feature queries (12 each).
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "      Bitsync Register Write ---  Reg : 0x21 , Data : "), 78);
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "000005  "), 82);
}

TEST(Tq31Library, CallsFromFourThreadsTakeTheCardOneAtATime) {
  Tq31LibraryFixture lib("threads", {Tq31Card(4)});
  ASSERT_TRUE(lib.Load());
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 1111111;
  ASSERT_TRUE(lib.api.SetTq31Setup(0, 0, &setup));
  setup.Bitrate = 2222222;
  ASSERT_TRUE(lib.api.SetTq31Setup(0, 1, &setup));
  const int before = static_cast<int>(lib.JournalLines().size());

  constexpr int kCalls = 8;
  int wrong[4] = {};
  auto setupReader = [&](int channel, int* bad) {
    for (int i = 0; i < kCalls; ++i) {
      Tq31CurrentSetupStatus current = {};
      if (!lib.api.ReadTq31CurrentSetupStatus(0, channel, &current) ||
          current.Bitrate != (channel ? 2222222 : 1111111))
        ++*bad;
    }
  };
  std::thread a(setupReader, 0, &wrong[0]);
  std::thread b(setupReader, 1, &wrong[1]);
  std::thread c([&] {
    for (int i = 0; i < kCalls; ++i) {
      Tq31VoltsStatus volts = {};
      if (!lib.api.ReadTq31VoltsStatus(0, 1, &volts) || volts.Readings[7] != 0x87) ++wrong[2];
    }
  });
  std::thread d([&] {
    for (int i = 0; i < kCalls; ++i) {
      Tq31ExtendedStatus extended = {};
      if (!lib.api.ReadTq31ExtendedStatus(0, 1, &extended) || extended.EsNo != 16.5) ++wrong[3];
    }
  });
  a.join();
  b.join();
  c.join();
  d.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;

  // Every frame reached the card whole: no bytes of two frames mixed.
  const std::vector<std::string> frames = lib.JournalLines();
  ASSERT_EQ(static_cast<int>(frames.size()) - before, 4 * kCalls);
  for (size_t i = before; i < frames.size(); ++i)
    EXPECT_TRUE(frames[i] == "2002 00" || frames[i] == "2002 01" || frames[i] == "2001" || frames[i] == "2005 01")
        << frames[i];
}

TEST(Tq31Library, InactiveCardSpaceAndTheNineFiftySixPassWithNoPlaceLeft) {
  std::vector<Tq31BusDevice> devices = {Tq31Card(1, {"Bar3=none"})};
  for (int slot = 2; slot <= 8; ++slot) devices.push_back(Tq31Card(slot));
  devices.push_back({"Kind=TQ31", "Bridge=9056", "Bus=2", "Slot=12", "Function=0"});
  Tq31LibraryFixture lib("inactive", devices);
  ASSERT_TRUE(lib.Load());
  const Opened o = OpenApi(lib);
  ASSERT_EQ(o.count, 8);
  EXPECT_EQ(o.channel0[0], 0);
  EXPECT_EQ(o.channel1[0], 0);
  EXPECT_EQ(o.channel0[1], 1);
  int status = -1;
  double seconds = -1;
  IrigSetupRecord irig = {};
  EXPECT_EQ(lib.api.Tq31ApiGetIrigStatus(0, &status), 3) << "no IRIG section, not status 1";
  EXPECT_EQ(lib.api.Tq31ApiGetIrigNowtime(0, &seconds), 3);
  EXPECT_EQ(lib.api.Tq31ApiLoadIrigSetup(0, &irig), 3);
  Tq31VoltsStatus volts;
  EXPECT_FALSE(lib.api.ReadTq31VoltsStatus(0, 0, &volts));
  lib.Unload();
  const std::string log = lib.LogText();
  EXPECT_EQ(Tq31LibraryFixture::Count(log, "Register space 3 is not active for card 1"), 1);
  const size_t second = log.find("Device ID 9056");
  ASSERT_NE(second, std::string::npos) << "the 9056 pass is logged";
  EXPECT_NE(log.find("Found 0 Cards Installed", second), std::string::npos);
}

}  // namespace

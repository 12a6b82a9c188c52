// The plug-in's callbacks and messages against the fake kit.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeKit.h"
#include "KpPlugin.h"

namespace {

// A non-null value handed to open as the WinDriver handle; TransferRecordsForMemoryAndPortBoards
// checks that every transfer carries it, and an open with nullptr instead leaves interrupts
// unserved.
void* const WinDriver = reinterpret_cast<void*>(uintptr_t{0x5150});

// Derives the addresses from card and selector. For example, card 2, selector 1 in port space
// gives base 0xE000 + 0x200 = 0xE200 and offset 0x20, so the status byte is at 0xE220. That is the
// PortNum the tests expect the plug-in to compute.
KpConfigureRequest Board(int card, int selector, bool memory, uint8_t clearValue) {
  KpConfigureRequest request = {};
  request.CardNum = card;
  request.BoardSelector = selector;
  request.Config.BaseAddrIsMemSpace = memory;
  // Only memory boards mark their space active, so a port board's record shows
  // BaseAddrSpaceIsActive as 0.
  request.Config.BaseAddrSpaceIsActive = memory;
  request.Config.BasePortAddr = (memory ? 0xF0000000u : 0xE000u) + 0x100u * card;
  request.Config.PortOffset = selector ? 0x20 : 0x10;
  request.Config.PortNum = 0x1234;  // the plug-in computes its own
  request.Config.ClearValue = clearValue;
  request.Config.Irq = 11;
  return request;
}

// The sum the plug-in stores as PortNum, and the key under which FakeKit::StatusBytes must hold
// the byte that this board's status read returns.
uint64_t StatusAddress(const KpConfigureRequest& board) {
  return board.Config.BasePortAddr + board.Config.PortOffset;
}

class KpPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake is reset before the load, so each test starts with no transfers, allocations or
    // section counts. The plug-in is then loaded as TQ38V1.
    ResetFake();
    Load(KpTq38V1);
  }
  void TearDown() override {
    // These checks run after every test: no synchronised section ran inside another, and nothing
    // was freed that the fake never allocated.
    EXPECT_FALSE(Fake().NestedSection);
    EXPECT_EQ(0, Fake().BadFrees);
  }

  // The variant must be set before init, since init and the first open take the name and version
  // from it. A failed init stops the test.
  static void Load(KpVariantIndex variant) {
    SetBuiltVariant(variant);
    KpInitRecord init = {};
    ASSERT_EQ(KP_TRUE, KpPluginInit(&init));
  }

  // Each call passes a fresh callback record and a place for the driver context. Passing nullptr
  // as the handle gives an open under which interrupts are not served.
  static KpBool Open(void* winDriverHandle = WinDriver) {
    KpOpenRecord callbacks = {};
    void* driverContext = nullptr;
    return KpPluginOpen(&callbacks, winDriverHandle, nullptr, &driverContext);
  }

  static uint32_t Call(uint32_t message, void* data = nullptr, uint32_t size = 0) {
    KpCallRecord call = {};
    call.DataSize = size;
    call.Message = message;
    call.Data = data;
    // Result is preset, so a handler that leaves it untouched cannot pass as KpResultDone. The
    // context is null and the last argument is KP_FALSE on every call.
    call.Result = 0xDEAD;
    KpPluginCall(nullptr, &call, KP_FALSE);
    return call.Result;
  }

  static KpStatusBlock Status() {
    KpStatusBlock block;
    // 0xCC fills the block first, so fields that the reply does not reach stand out in a
    // comparison.
    std::memset(&block, 0xCC, sizeof block);
    EXPECT_EQ(KpResultDone, Call(KpMsgGetStatus, &block, sizeof block));
    return block;
  }

  static void Configure(KpConfigureRequest request) {
    EXPECT_EQ(KpResultDone, Call(KpMsgConfigure, &request, sizeof request));
  }

  // The 64-bit value's low 32 bits become the card that the next interrupt enable binds to;
  // Message70TakesTheLow32Bits traces this.
  static void SetInterruptCard(uint64_t value) {
    EXPECT_EQ(KpResultDone, Call(KpMsgSetInterruptCard, &value, sizeof value));
  }

  // Binds the next interrupt enable to the card; returns the context.
  static void* Enable(uint64_t card) {
    // The context that enable allocates begins with the card as an int32_t, and several tests read
    // it directly.
    SetInterruptCard(card);
    KpCallRecord call = {};
    void* context = nullptr;
    EXPECT_EQ(KP_TRUE, KpPluginIntEnable(nullptr, &call, &context));
    EXPECT_NE(nullptr, context);
    return context;
  }

  struct Served {
    KpBool Result;
    KpBool Mine;
  };
  static Served Interrupt(void* context) {
    // mine starts at a value no test expects, so each check on Mine shows that the callback wrote
    // the flag itself.
    KpBool mine = 0x55;
    const KpBool result = KpPluginIntAtIrql(context, &mine);
    return {result, mine};
  }
};

// --- load, open, close ------------------------------------------------------

TEST_F(KpPluginTest, EachVariantReportsItsNameAndVersion) {
  const struct {
    KpVariantIndex Variant;
    const char* Name;
    uint16_t Version;
  } cases[] = {{KpTq38V1, "TQ38V1", 14}, {KpTq38V2, "TQ38V2", 9}, {KpTq58V1, "TQ58V1", 12},
               {KpTq58V2, "TQ58V2", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetBuiltVariant(c.Variant);
    KpInitRecord init;
    // The record is filled with 0xCC, so the name and both open pointers must be written by init.
    std::memset(&init, 0xCC, sizeof init);
    ASSERT_EQ(KP_TRUE, KpPluginInit(&init));
    EXPECT_STREQ(c.Name, init.PluginName);
    EXPECT_EQ(&KpPluginOpen, init.Open);
    EXPECT_EQ(&KpPluginOpen, init.OpenKernel);
    // Reading status before any open needs no open, because messages are answered from load
    // onward.
    EXPECT_EQ(0, Status().Version) << "the block stays zero until the first open";
    ASSERT_EQ(KP_TRUE, Open());
    EXPECT_EQ(c.Version, Status().Version);
    KpPluginClose(nullptr);
  }
  // Init without a record is refused.
  EXPECT_EQ(KP_FALSE, KpPluginInit(nullptr));
}

TEST_F(KpPluginTest, OpenRegistersTheCallbacksInTheKitsOrder) {
  KpOpenRecord callbacks = {};
  // Seeded with a non-null value, so the test can see that open leaves the driver context as it
  // was.
  void* driverContext = reinterpret_cast<void*>(uintptr_t{0x77});
  ASSERT_EQ(KP_TRUE, KpPluginOpen(&callbacks, WinDriver, nullptr, &driverContext));
  EXPECT_EQ(&KpPluginClose, callbacks.Close);
  EXPECT_EQ(&KpPluginCall, callbacks.Call);
  EXPECT_EQ(&KpPluginIntEnable, callbacks.IntEnable);
  EXPECT_EQ(&KpPluginIntDisable, callbacks.IntDisable);
  EXPECT_EQ(&KpPluginIntAtIrql, callbacks.IntAtIrql);
  EXPECT_EQ(&KpPluginIntAtDpc, callbacks.IntAtDpc);
  EXPECT_EQ(reinterpret_cast<void*>(uintptr_t{0x77}), driverContext) << "writes nothing there";
}

// A null place for the context is refused before any state change, and the block stays all zero as
// loaded.
TEST_F(KpPluginTest, OpenWithoutAPlaceForTheContextIsRefusedAndChangesNothing) {
  KpOpenRecord callbacks = {};
  EXPECT_EQ(KP_FALSE, KpPluginOpen(&callbacks, WinDriver, nullptr, nullptr));
  const KpStatusBlock block = Status();
  const KpStatusBlock zero = {};
  EXPECT_EQ(0, std::memcmp(&zero, &block, sizeof block));
}

// Records come in pairs: mother 2*card and daughter 2*card+1. That is why r % 2 gives IsDaughter
// after the reset.
TEST_F(KpPluginTest, FirstOpenResetsTheBlock) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpStatusBlock block = Status();
  EXPECT_EQ(0, block.NumCards);
  EXPECT_EQ(0, block.TotalInts);
  for (int r = 0; r < KpRecordCount; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(-1, block.Records[r].CardNum);
    EXPECT_EQ(r % 2, block.Records[r].IsDaughter);
    EXPECT_EQ(0, block.Records[r].NeedsChecked);
    EXPECT_EQ(0u, block.Records[r].Config.BasePortAddr);
  }
}

// Opens are counted, and only the close that takes the count back to zero resets the block. Card
// 1's mother board is record 2.
TEST_F(KpPluginTest, OnlyTheLastCloseStartsAfresh) {
  ASSERT_EQ(KP_TRUE, Open());
  Configure(Board(1, 0, false, 1));
  ASSERT_EQ(KP_TRUE, Open());
  EXPECT_EQ(1, Status().NumCards) << "a later open keeps the block";
  KpPluginClose(nullptr);
  EXPECT_EQ(1, Status().NumCards) << "the other opener still uses it";
  EXPECT_EQ(1, Status().Records[2].CardNum);
  KpPluginClose(nullptr);
  EXPECT_EQ(0, Status().NumCards);
  EXPECT_EQ(-1, Status().Records[2].CardNum);
}

TEST_F(KpPluginTest, CloseClearsTheOpenFlagAndTheInterruptCard) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest card0 = Board(0, 0, false, 1);
  Configure(card0);
  void* bound = Enable(0);
  SetInterruptCard(0);  // and leave card 3 for the next enable:
  SetInterruptCard(3);
  KpPluginClose(nullptr);
  // Here the byte would be claimed if the plug-in were open. The refusal with no transfer
  // therefore comes from the close.
  Fake().StatusBytes[StatusAddress(card0)] = 0x01;
  EXPECT_EQ(KP_FALSE, Interrupt(bound).Result) << "not open any more";
  EXPECT_TRUE(Fake().Transfers.empty());
  KpPluginIntDisable(bound);

  ASSERT_EQ(KP_TRUE, Open());
  // The reopen is the first open again and wiped the records, so card 0 is configured anew.
  Configure(card0);
  KpCallRecord call = {};
  void* context = nullptr;
  ASSERT_EQ(KP_TRUE, KpPluginIntEnable(nullptr, &call, &context));
  EXPECT_EQ(0, *static_cast<int32_t*>(context)) << "close set the next card back to 0";
  EXPECT_EQ(KP_TRUE, Interrupt(context).Result);
  KpPluginIntDisable(context);
}

// --- messages -----------------------------------------------------------------

TEST_F(KpPluginTest, UnknownMessagesAnswer0x1000AndChangeNothing) {
  ASSERT_EQ(KP_TRUE, Open());
  Configure(Board(0, 0, true, 1));
  const KpStatusBlock before = Status();
  uint8_t data[KpRecordCount] = {};
  for (uint32_t message : {0u, 10u, 21u, 31u, 80u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(KpResultUnknownMessage, Call(message, data, sizeof data));
  }
  const KpStatusBlock after = Status();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

// Configure is handled before any open. Card 4 fills record 8 with PortNum 0xE000 + 0x400 + 0x10 =
// 0xE410, and the first open then wipes it.
TEST_F(KpPluginTest, MessagesWorkBeforeOpen) {
  const KpStatusBlock zero = {};
  KpStatusBlock block = Status();
  EXPECT_EQ(0, std::memcmp(&zero, &block, sizeof block)) << "loaded: block all zero";
  Configure(Board(4, 0, false, 1));
  block = Status();
  EXPECT_EQ(4, block.Records[8].CardNum);
  EXPECT_EQ(0xE410u, block.Records[8].Config.PortNum);
  ASSERT_EQ(KP_TRUE, Open());
  EXPECT_EQ(-1, Status().Records[8].CardNum) << "the first open starts afresh";
}

// Card 2 fills record 4 as mother and record 5 as daughter. Each keeps only its own As38/As58
// fields and zeroes the other pair. IsIsa survives only when Is6604 is set, and NeedsChecked
// becomes 1.
TEST_F(KpPluginTest, ConfigureFillsTheMotherOrDaughterRecord) {
  ASSERT_EQ(KP_TRUE, Open());
  KpConfigureRequest mother = Board(2, 0, true, 0x41);
  mother.Config.Is6604 = 1;
  mother.Config.IsIsa = 1;
  mother.Config.DriverHandle = 77;
  mother.Config.MotherAs38 = 3;
  mother.Config.MotherAs58 = 4;
  mother.Config.DaughterAs38 = 5;  // not the mother's: ignored
  mother.Config.DaughterAs58 = 6;
  Configure(mother);
  KpConfigureRequest daughter = Board(2, 1, false, 0x02);
  daughter.Config.IsIsa = 1;  // dropped: not a 6604 card
  daughter.Config.MotherAs38 = 7;
  daughter.Config.DaughterAs38 = 8;
  daughter.Config.DaughterAs58 = 9;
  Configure(daughter);

  const KpStatusBlock block = Status();
  const KpCardRecord& m = block.Records[4];
  EXPECT_EQ(2, m.CardNum);
  EXPECT_EQ(0, m.IsDaughter);
  EXPECT_EQ(1, m.NeedsChecked);
  EXPECT_EQ(1, m.Config.BaseAddrIsMemSpace);
  EXPECT_EQ(1, m.Config.BaseAddrSpaceIsActive);
  EXPECT_EQ(0xF0000200u, m.Config.BasePortAddr);
  EXPECT_EQ(0x10, m.Config.PortOffset);
  EXPECT_EQ(0xF0000210u, m.Config.PortNum);
  EXPECT_EQ(0x41, m.Config.ClearValue);
  EXPECT_EQ(11, m.Config.Irq);
  EXPECT_EQ(77, m.Config.DriverHandle);
  EXPECT_EQ(1, m.Config.Is6604);
  EXPECT_EQ(1, m.Config.IsIsa);
  EXPECT_EQ(3, m.Config.MotherAs38);
  EXPECT_EQ(4, m.Config.MotherAs58);
  EXPECT_EQ(0, m.Config.DaughterAs38);
  EXPECT_EQ(0, m.Config.DaughterAs58);

  const KpCardRecord& d = block.Records[5];
  EXPECT_EQ(2, d.CardNum);
  EXPECT_EQ(1, d.IsDaughter);
  EXPECT_EQ(1, d.NeedsChecked);
  EXPECT_EQ(0, d.Config.BaseAddrSpaceIsActive);
  EXPECT_EQ(0xE220u, d.Config.PortNum);
  EXPECT_EQ(0, d.Config.IsIsa);
  EXPECT_EQ(0, d.Config.MotherAs38);
  EXPECT_EQ(8, d.Config.DaughterAs38);
  EXPECT_EQ(9, d.Config.DaughterAs58);

  EXPECT_EQ(1, block.NumCards) << "only mother records count";
}

// A card outside 0..7 is still answered KpResultDone but touches no record.
TEST_F(KpPluginTest, ConfigureOutsideCards0To7ChangesNothing) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpStatusBlock before = Status();
  for (int card : {-1, 8, 1000}) {
    SCOPED_TRACE(card);
    Configure(Board(card, 0, false, 1));
  }
  const KpStatusBlock after = Status();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
}

// NumCards counts mother records that have a card; a daughter alone adds nothing. Cards 5 and 0
// give 2, and configuring card 0 again leaves it at 2. The count is not the highest card number.
TEST_F(KpPluginTest, NumCardsCountsConfiguredMotherRecords) {
  ASSERT_EQ(KP_TRUE, Open());
  Configure(Board(1, 1, false, 1));
  EXPECT_EQ(0, Status().NumCards);
  Configure(Board(5, 0, false, 1));
  Configure(Board(0, 0, false, 1));
  EXPECT_EQ(2, Status().NumCards);
  Configure(Board(0, 0, true, 2));
  EXPECT_EQ(2, Status().NumCards) << "configuring again counts once";
}

// Configuring a board again zeroes its IntCount and ByteRead. It keeps GeneratedInt and leaves
// TotalInts alone.
TEST_F(KpPluginTest, ReconfiguringRestartsTheBoardsCountsButKeepsItsFlag) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest board = Board(0, 0, false, 0x01);
  Configure(board);
  void* context = Enable(0);
  Fake().StatusBytes[StatusAddress(board)] = 0x01;
  Interrupt(context);
  ASSERT_EQ(1u, Status().Records[0].IntCount);
  Configure(board);
  const KpCardRecord record = Status().Records[0];
  EXPECT_EQ(0u, record.IntCount);
  EXPECT_EQ(0, record.ByteRead);
  EXPECT_EQ(1, record.GeneratedInt);
  EXPECT_EQ(1, Status().TotalInts) << "only message 40 and enable clear the total";
  KpPluginIntDisable(context);
}

// Selector 5 is nonzero, so card 3's daughter board goes to record 7. Its NeedsChecked takes the
// selector itself only in TQ38V2, and 1 in the other variants.
TEST_F(KpPluginTest, DaughterNeedsCheckedTakesTheSelectorInTq38V2Only) {
  const struct {
    KpVariantIndex Variant;
    int32_t Daughter;
  } cases[] = {{KpTq38V1, 1}, {KpTq38V2, 5}, {KpTq58V1, 1}, {KpTq58V2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(KpVariants[c.Variant].Name);
    Load(c.Variant);
    ASSERT_EQ(KP_TRUE, Open());
    Configure(Board(3, 5, false, 1));
    Configure(Board(3, 0, false, 1));
    EXPECT_EQ(c.Daughter, Status().Records[7].NeedsChecked);
    EXPECT_EQ(1, Status().Records[6].NeedsChecked);
  }
}

// Cards 0 and 6 fill records 0, 1, 12 and 13. Byte 0x03 against clear value 0x01 is claimed, so
// both boards of a card count on one interrupt. Two interrupt calls make TotalInts 2.
TEST_F(KpPluginTest, ClearMessagesClearTheirFieldsOnly) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest boards[] = {Board(0, 0, false, 1), Board(0, 1, false, 1),
                                       Board(6, 0, true, 1), Board(6, 1, true, 1)};
  for (const auto& board : boards) {
    Configure(board);
    Fake().StatusBytes[StatusAddress(board)] = 0x03;
  }
  void* card0 = Enable(0);
  void* card6 = Enable(6);
  Interrupt(card6);
  Interrupt(card0);  // enabling card 6 cleared the counts; count again

  KpStatusBlock block = Status();
  ASSERT_EQ(2, block.TotalInts);
  for (int r : {0, 1, 12, 13}) {
    ASSERT_EQ(1u, block.Records[r].IntCount);
    ASSERT_EQ(1, block.Records[r].GeneratedInt);
    ASSERT_EQ(3, block.Records[r].ByteRead);
  }

  // 60: one record's byte and flag.
  KpClearBoardRequest clear = {6, 1};
  // The request is {card, selector}: card 6, selector 1 is record 13. Only that record's ByteRead
  // and GeneratedInt are cleared.
  EXPECT_EQ(KpResultDone, Call(KpMsgClearBoard, &clear, sizeof clear));
  block = Status();
  EXPECT_EQ(0, block.Records[13].ByteRead);
  EXPECT_EQ(0, block.Records[13].GeneratedInt);
  EXPECT_EQ(1u, block.Records[13].IntCount);
  EXPECT_EQ(3, block.Records[12].ByteRead) << "the mother record is another board";
  EXPECT_EQ(1, block.Records[12].GeneratedInt);

  // 60 for records that do not exist.
  const KpStatusBlock before = block;
  // A card outside 0..7 or a selector other than 0 or 1 is answered KpResultDone and ignored.
  for (KpClearBoardRequest bad : {KpClearBoardRequest{8, 0}, KpClearBoardRequest{-1, 0},
                                  KpClearBoardRequest{0, 2}, KpClearBoardRequest{0, -1}}) {
    EXPECT_EQ(KpResultDone, Call(KpMsgClearBoard, &bad, sizeof bad));
  }
  block = Status();
  EXPECT_EQ(0, std::memcmp(&before, &block, sizeof block));

  // 50: the flags of every configured card.
  EXPECT_EQ(KpResultDone, Call(KpMsgClearGenerated));
  block = Status();
  for (int r : {0, 1, 12, 13}) EXPECT_EQ(0, block.Records[r].GeneratedInt) << r;
  EXPECT_EQ(3, block.Records[0].ByteRead);

  // 40: every count.
  EXPECT_EQ(KpResultDone, Call(KpMsgClearCounts));
  block = Status();
  EXPECT_EQ(0, block.TotalInts);
  for (int r : {0, 1, 12, 13}) EXPECT_EQ(0u, block.Records[r].IntCount) << r;
  EXPECT_EQ(6, block.Records[12].CardNum);

  KpPluginIntDisable(card0);
  KpPluginIntDisable(card6);
}

TEST_F(KpPluginTest, ClearGeneratedReachesACardBeyondNumCards) {
  // Only card 2 configured: NumCards is 1, but card 2 is the one to clear.
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest board = Board(2, 0, false, 1);
  Configure(board);
  Fake().StatusBytes[StatusAddress(board)] = 0x01;
  void* context = Enable(2);
  Interrupt(context);
  ASSERT_EQ(1, Status().Records[4].GeneratedInt);
  // The clear reaches record 4 even though NumCards is only 1.
  Call(KpMsgClearGenerated);
  EXPECT_EQ(0, Status().Records[4].GeneratedInt);
  KpPluginIntDisable(context);
}

// A record shorter than its request, or null data, is answered KpResultDone and ignored. Message
// 70 needs 8 bytes, so a 4-byte card is short too.
TEST_F(KpPluginTest, MessagesWithTooLittleDataChangeNothing) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpStatusBlock before = Status();
  KpConfigureRequest board = Board(0, 0, false, 1);
  EXPECT_EQ(KpResultDone, Call(KpMsgConfigure, &board, sizeof board - 1));
  EXPECT_EQ(KpResultDone, Call(KpMsgConfigure, nullptr, sizeof board));
  KpClearBoardRequest clear = {0, 0};
  EXPECT_EQ(KpResultDone, Call(KpMsgClearBoard, &clear, sizeof clear - 1));
  uint32_t card = 5;
  EXPECT_EQ(KpResultDone, Call(KpMsgSetInterruptCard, &card, sizeof card));
  const KpStatusBlock after = Status();
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));

  // The status goes out cut to the buffer it is given.
  uint8_t small[12];
  std::memset(small, 0xEE, sizeof small);
  // The reply is cut to the given size: 8 bytes are copied and byte 8 keeps its 0xEE.
  EXPECT_EQ(KpResultDone, Call(KpMsgGetStatus, small, 8));
  EXPECT_EQ(0, std::memcmp(&after, small, 8));
  EXPECT_EQ(0xEE, small[8]);

  KpCallRecord call = {};
  void* context = nullptr;
  ASSERT_EQ(KP_TRUE, KpPluginIntEnable(nullptr, &call, &context));
  EXPECT_EQ(0, *static_cast<int32_t*>(context)) << "the short message 70 was ignored";
  KpPluginIntDisable(context);
}

// The low 32 bits are read as a signed int32_t. So 0x0000000700000001 gives 1, 0xFFFFFFFF gives
// -1, and 0x80000000 gives INT32_MIN.
TEST_F(KpPluginTest, Message70TakesTheLow32Bits) {
  ASSERT_EQ(KP_TRUE, Open());
  const struct {
    uint64_t Value;
    int32_t Card;
  } cases[] = {{3, 3}, {0x0000000700000001ull, 1}, {0xFFFFFFFFull, -1}, {0x80000000ull, INT32_MIN}};
  for (const auto& c : cases) {
    void* context = Enable(c.Value);
    EXPECT_EQ(c.Card, *static_cast<int32_t*>(context));
    KpPluginIntDisable(context);
  }
}

// Each message runs exactly one synchronised section. Open, close, the message 70 inside Enable,
// and the enable itself add one each, 4 in all.
TEST_F(KpPluginTest, EveryStateChangeRunsSynchronised) {
  ASSERT_EQ(KP_TRUE, Open());
  KpConfigureRequest board = Board(0, 0, false, 1);
  KpClearBoardRequest clear = {0, 0};
  uint64_t card = 0;
  KpStatusBlock block;
  const struct {
    uint32_t Message;
    void* Data;
    uint32_t Size;
  } messages[] = {{KpMsgGetStatus, &block, sizeof block}, {KpMsgConfigure, &board, sizeof board},
                  {KpMsgClearCounts, nullptr, 0},         {KpMsgClearGenerated, nullptr, 0},
                  {KpMsgClearBoard, &clear, sizeof clear}, {KpMsgSetInterruptCard, &card, sizeof card}};
  for (const auto& m : messages) {
    SCOPED_TRACE(m.Message);
    const int before = Fake().SynchronizedSections;
    Call(m.Message, m.Data, m.Size);
    EXPECT_EQ(before + 1, Fake().SynchronizedSections);
  }
  int before = Fake().SynchronizedSections;
  ASSERT_EQ(KP_TRUE, Open());
  KpPluginClose(nullptr);
  void* context = Enable(0);
  EXPECT_EQ(before + 4, Fake().SynchronizedSections) << "open, close, message 70, enable";
  KpPluginIntDisable(context);
}

// --- interrupts ---------------------------------------------------------------

TEST_F(KpPluginTest, StatusByteWithAClearBitIsAcknowledged) {
  const struct {
    KpVariantIndex Variant;
    int32_t GeneratedInt;
  } cases[] = {{KpTq38V1, 1}, {KpTq38V2, 1}, {KpTq58V1, 0}, {KpTq58V2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(KpVariants[c.Variant].Name);
    ResetFake();
    Load(c.Variant);
    ASSERT_EQ(KP_TRUE, Open());
    KpConfigureRequest board = Board(0, 0, false, 0x01);
    Configure(board);
    KpClearBoardRequest clear = {0, 0};
    // Clearing the board first makes GeneratedInt start at 0 in every case.
    Call(KpMsgClearBoard, &clear, sizeof clear);
    Fake().StatusBytes[StatusAddress(board)] = 0x81;
    void* context = Enable(0);

    const Served served = Interrupt(context);
    EXPECT_EQ(KP_TRUE, served.Result);
    EXPECT_EQ(KP_TRUE, served.Mine);
    ASSERT_EQ(2u, Fake().Transfers.size());
    EXPECT_EQ(kWritePortByteValue, Fake().Transfers[1].Sent.command);
    EXPECT_EQ(0x81u, Fake().Transfers[1].Sent.dataAddress) << "the same byte written back";
    const KpCardRecord record = Status().Records[0];
    EXPECT_EQ(0x81, record.ByteRead);
    EXPECT_EQ(1u, record.IntCount);
    EXPECT_EQ(c.GeneratedInt, record.GeneratedInt);
    EXPECT_EQ(1, Status().TotalInts);
    // The DPC callback is checked only with a count of 1, for which it returns 1.
    EXPECT_EQ(1u, KpPluginIntAtDpc(context, 1));
    KpPluginIntDisable(context);
  }
}

// Here 0x81 & 0x02 = 0. The byte is read and stored but not claimed: no write-back, and no
// IntCount or GeneratedInt.
TEST_F(KpPluginTest, StatusByteWithoutAClearBitIsReadButNotClaimed) {
  ASSERT_EQ(KP_TRUE, Open());
  KpConfigureRequest board = Board(0, 0, false, 0x02);
  Configure(board);
  Fake().StatusBytes[StatusAddress(board)] = 0x81;
  void* context = Enable(0);
  const Served served = Interrupt(context);
  EXPECT_EQ(KP_FALSE, served.Result);
  EXPECT_EQ(KP_FALSE, served.Mine);
  ASSERT_EQ(1u, Fake().Transfers.size()) << "read only, no acknowledge";
  const KpStatusBlock block = Status();
  EXPECT_EQ(0x81, block.Records[0].ByteRead);
  EXPECT_EQ(0u, block.Records[0].IntCount);
  EXPECT_EQ(0, block.Records[0].GeneratedInt);
  EXPECT_EQ(1, block.TotalInts) << "the call still counts";
  KpPluginIntDisable(context);
}

// Card 1's mother board is memory at 0xF0000110, and its daughter is a port at 0xE120. Memory
// transfers move one byte through a buffer with autoIncrement 1. Port transfers carry the byte in
// dataAddress. Both bytes have bit 0x10 set, so both are claimed.
TEST_F(KpPluginTest, TransferRecordsForMemoryAndPortBoards) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest memory = Board(1, 0, true, 0x10);
  const KpConfigureRequest port = Board(1, 1, false, 0x10);
  Configure(memory);
  Configure(port);
  Fake().StatusBytes[StatusAddress(memory)] = 0x90;
  Fake().StatusBytes[StatusAddress(port)] = 0x30;
  void* context = Enable(1);
  ASSERT_EQ(KP_TRUE, Interrupt(context).Result);

  const auto& t = Fake().Transfers;
  ASSERT_EQ(4u, t.size());
  const struct {
    uint64_t Address;
    uint32_t Command, Count, AutoIncrement;
    bool DataIsBuffer;
    uint64_t Data;  // the port byte, or the byte in the buffer
  } expected[] = {
      {0xF0000110, 40, 1, 1, true, 0x90},  // mother: memory read,
      {0xF0000110, 43, 1, 1, true, 0x90},  // written back
      {0xE120, 10, 0, 0, false, 0x00},     // daughter: port read,
      {0xE120, 13, 0, 0, false, 0x30},     // written back
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WinDriver, t[i].Handle);
    EXPECT_EQ(kRequestTransfer, t[i].Code);
    EXPECT_EQ(32u, t[i].Size);
    EXPECT_EQ(expected[i].Address, t[i].Sent.address);
    EXPECT_EQ(expected[i].Command, t[i].Sent.command);
    EXPECT_EQ(expected[i].Count, t[i].Sent.byteCount);
    EXPECT_EQ(expected[i].AutoIncrement, t[i].Sent.autoIncrement);
    EXPECT_EQ(0u, t[i].Sent.options);
    if (expected[i].DataIsBuffer) {
      EXPECT_NE(0u, t[i].Sent.dataAddress);
      EXPECT_EQ(expected[i].Data, t[i].BufferByte);
    } else {
      EXPECT_EQ(expected[i].Data, t[i].Sent.dataAddress);
    }
  }
  const KpStatusBlock block = Status();
  EXPECT_EQ(0x90, block.Records[2].ByteRead);
  EXPECT_EQ(0x30, block.Records[3].ByteRead);
  KpPluginIntDisable(context);
}

// FailTransfers makes the status read fail for both kinds of board. ByteRead stays 0, and the
// plug-in does not claim the interrupt.
TEST_F(KpPluginTest, FailedStatusReadIsNotClaimed) {
  ASSERT_EQ(KP_TRUE, Open());
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    const KpConfigureRequest board = Board(0, 0, memory, 0xFF);
    Configure(board);
    // Byte 0xFF would match clear value 0xFF if the read went through.
    Fake().StatusBytes[StatusAddress(board)] = 0xFF;
    Fake().FailTransfers = true;
    void* context = Enable(0);
    EXPECT_EQ(KP_FALSE, Interrupt(context).Result);
    EXPECT_EQ(0, Status().Records[0].ByteRead);
    KpPluginIntDisable(context);
  }
}

// TotalInts counts every served call, claimed or not, and goes from 65533 back to 0.
TEST_F(KpPluginTest, TotalIntsRunsFrom0To65533) {
  ASSERT_EQ(KP_TRUE, Open());
  Configure(Board(0, 0, false, 0x01));  // status byte 0: never claimed
  void* context = Enable(0);
  // Writing the block directly skips 65532 interrupt calls.
  KpPluginBlock().TotalInts = 65532;
  Interrupt(context);
  EXPECT_EQ(65533, Status().TotalInts);
  Interrupt(context);
  EXPECT_EQ(0, Status().TotalInts);
  Interrupt(context);
  EXPECT_EQ(1, Status().TotalInts);
  KpPluginIntDisable(context);
}

// IntCount goes 0xFFFFFFFB → 0xFFFFFFFC → 0 → 1, so it never reaches 0xFFFFFFFD.
TEST_F(KpPluginTest, IntCountWrapsBefore0xFFFFFFFD) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest board = Board(0, 0, false, 0x01);
  Configure(board);
  Fake().StatusBytes[StatusAddress(board)] = 0x01;
  void* context = Enable(0);
  KpPluginBlock().Records[0].IntCount = 0xFFFFFFFB;
  Interrupt(context);
  EXPECT_EQ(0xFFFFFFFCu, Status().Records[0].IntCount);
  Interrupt(context);
  EXPECT_EQ(0u, Status().Records[0].IntCount);
  Interrupt(context);
  EXPECT_EQ(1u, Status().Records[0].IntCount);
  KpPluginIntDisable(context);
}

// Three cases return KP_FALSE without any transfer: before open, an open with a null handle, and a
// card with no configured record. Card 7 is unconfigured; 8, -1 and 0x7FFFFFFF are outside 0..7.
TEST_F(KpPluginTest, InterruptsThatAreNotServed) {
  const KpConfigureRequest card0 = Board(0, 0, false, 0x01);
  Fake().StatusBytes[StatusAddress(card0)] = 0x01;

  // Enable works before open and still allocates a context, which is disabled below.
  void* beforeOpen = Enable(0);
  Configure(card0);
  EXPECT_EQ(KP_FALSE, Interrupt(beforeOpen).Result) << "before open";
  KpPluginIntDisable(beforeOpen);

  ASSERT_EQ(KP_TRUE, Open(nullptr));
  Configure(card0);
  void* context = Enable(0);
  EXPECT_EQ(KP_FALSE, Interrupt(context).Result) << "no WinDriver handle";
  KpPluginIntDisable(context);
  KpPluginClose(nullptr);

  ASSERT_EQ(KP_TRUE, Open());
  Configure(card0);
  for (uint64_t card : {1ull, 7ull, 8ull, 0xFFFFFFFFull, 0x7FFFFFFFull}) {
    SCOPED_TRACE(card);
    void* unconfigured = Enable(card);
    const Served served = Interrupt(unconfigured);
    EXPECT_EQ(KP_FALSE, served.Result);
    EXPECT_EQ(KP_FALSE, served.Mine);
    KpPluginIntDisable(unconfigured);
  }
  EXPECT_TRUE(Fake().Transfers.empty());
  EXPECT_EQ(0, Status().TotalInts);
  // A null context is also refused.
  EXPECT_EQ(KP_FALSE, KpPluginIntAtIrql(nullptr, nullptr));
}

TEST_F(KpPluginTest, ACardIsServedByItsOwnRecordsNotByNumCards) {
  // A level-triggered interrupt that nobody acknowledges never stops.
  const struct {
    const char* Name;
    int Selector;
  } cases[] = {{"only card 2's mother board", 0}, {"only card 2's daughter board", 1}};
  // Configuring only card 2 leaves NumCards at 1, yet the interrupt must reach record 4 + selector
  // and be acknowledged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetFake();
    Load(KpTq38V1);
    ASSERT_EQ(KP_TRUE, Open());
    const KpConfigureRequest board = Board(2, c.Selector, false, 0x01);
    Configure(board);
    Fake().StatusBytes[StatusAddress(board)] = 0x01;
    void* context = Enable(2);
    EXPECT_EQ(KP_TRUE, Interrupt(context).Result);
    EXPECT_EQ(1u, Status().Records[4 + c.Selector].IntCount);
    EXPECT_EQ(2u, Fake().Transfers.size());
    KpPluginIntDisable(context);
  }
}

// The mother is read first: 0x80 & 0x01 = 0, so it is read only. The daughter's 0x04 & 0x04 is
// claimed with a memory read and write-back, 3 transfers in all.
TEST_F(KpPluginTest, DaughterClaimsWhenTheMotherDoesNot) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest mother = Board(4, 0, false, 0x01);
  const KpConfigureRequest daughter = Board(4, 1, true, 0x04);
  Configure(mother);
  Configure(daughter);
  Fake().StatusBytes[StatusAddress(mother)] = 0x80;
  Fake().StatusBytes[StatusAddress(daughter)] = 0x04;
  void* context = Enable(4);
  EXPECT_EQ(KP_TRUE, Interrupt(context).Result);
  ASSERT_EQ(3u, Fake().Transfers.size());
  EXPECT_EQ(StatusAddress(mother), Fake().Transfers[0].Sent.address) << "mother first";
  EXPECT_EQ(kWriteMemBytes, Fake().Transfers[2].Sent.command);
  const KpStatusBlock block = Status();
  EXPECT_EQ(0u, block.Records[8].IntCount);
  EXPECT_EQ(0x80, block.Records[8].ByteRead);
  EXPECT_EQ(1u, block.Records[9].IntCount);
  KpPluginIntDisable(context);
}

// Enable zeroes IntCount and TotalInts before it allocates. So a failed allocation still clears
// them and returns KP_FALSE, and a null place for the context is refused.
TEST_F(KpPluginTest, InterruptEnableClearsCountsAndOwnsItsContext) {
  ASSERT_EQ(KP_TRUE, Open());
  const KpConfigureRequest board = Board(0, 0, false, 0x01);
  Configure(board);
  Fake().StatusBytes[StatusAddress(board)] = 0x01;
  void* first = Enable(0);
  Interrupt(first);
  ASSERT_EQ(1u, Status().Records[0].IntCount);

  Fake().FailAllocation = true;
  KpCallRecord call = {};
  void* context = reinterpret_cast<void*>(uintptr_t{1});
  EXPECT_EQ(KP_FALSE, KpPluginIntEnable(nullptr, &call, &context));
  EXPECT_EQ(0u, Status().Records[0].IntCount) << "counts cleared before the allocation";
  EXPECT_EQ(0, Status().TotalInts);
  EXPECT_EQ(KP_FALSE, KpPluginIntEnable(nullptr, &call, nullptr));
  Fake().FailAllocation = false;

  // Only the first enable's context is live, since both failed enables left none.
  EXPECT_EQ(1u, Fake().LiveAllocations.size());
  KpPluginIntDisable(first);
  EXPECT_TRUE(Fake().LiveAllocations.empty()) << "disable releases the context";
  // Disable with nullptr frees nothing; TearDown's BadFrees check covers it.
  KpPluginIntDisable(nullptr);
}

}  // namespace

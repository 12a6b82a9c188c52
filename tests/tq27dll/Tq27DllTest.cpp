// The built TQ27DLL.dll under Wine against the simulated bus: the export
// guard matrix, the card lock across threads and processes, and the
// sequence the operator program runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Tq27LibraryFixture.h"

namespace {

// Group a guarded export belongs to; the card-variant test picks its expected code for each call
// by this group.
enum class Kind { Irig, Bitsync, Newer };

// Name for failure messages, group, and a call that takes the bound exports and a card index and
// returns the export's code.
struct GuardedExport {
  const char* name;
  Kind kind;
  std::function<int32_t(const Tq27Exports&, int32_t)> call;
};

// Every guarded export, called with outputs that stay valid.
std::vector<GuardedExport> GuardedExports() {
  // Outputs are function-local statics, so the capture-free lambdas can point at them and they
  // outlive every call.
  static int32_t i32;
  static uint8_t u8a, u8b;
  static double seconds;
  static char c[8];
  static char text[18];
  static int16_t i16;
  static IrigSetupRecord irig = {};
  // A bitsync set-up at 1000000 bit/s with loop bandwidth 3, built once on the first call.
  static Tq27BitsyncSetup setup = [] {
    Tq27BitsyncSetup s{};
    s.InputSource = 1;
    s.LoopBandwidth = 3;
    s.BitRate = 1000000;
    return s;
  }();
  // 25 entries: three IRIG, three bitsync and nineteen newer exports. Together with Open and Close
  // they make the 27 that AllExportsBindByName expects.
  return {
      {"GetIrigStatus", Kind::Irig, [](const Tq27Exports& a, int32_t k) { return a.GetIrigStatus(k, &i32); }},
      {"GetIrigNowtime", Kind::Irig, [](const Tq27Exports& a, int32_t k) { return a.GetIrigNowtime(k, &seconds); }},
      {"LoadIrigSetup", Kind::Irig,
       [](const Tq27Exports& a, int32_t k) {
         // Set on every call, so each call loads with the external-source flag set.
         irig.SourceExternal = 1;
         return a.LoadIrigSetup(k, &irig);
       }},
      {"GetBitsyncStatus", Kind::Bitsync, [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncStatus(k, &i32); }},
      {"GetBitsyncMaxInputSource", Kind::Bitsync,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncMaxInputSource(k, &i32); }},
      {"LoadBitsyncSetup", Kind::Bitsync, [](const Tq27Exports& a, int32_t k) { return a.LoadBitsyncSetup(k, &setup); }},
      {"GetBitsyncOptions", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncOptions(k, &u8a, &u8b); }},
      {"GetBitsyncFirmware", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncFirmware(k, &i32, &i32); }},
      {"GetBitsyncProgrammedBitRate", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncProgrammedBitRate(k, &i32); }},
      {"GetBitsyncProgrammedInputCode", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncProgrammedInputCode(k, &i32); }},
      {"GetBitsyncProgrammedOutputCode", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncProgrammedOutputCode(k, &i32); }},
      {"GetBitsyncProgrammedLoopBw", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitsyncProgrammedLoopBw(k, &u8a); }},
      {"GetBitSyncOperationalStatus", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetBitSyncOperationalStatus(k, c, c + 1, c + 2, c + 3); }},
      {"GetBIT", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetBIT(k, c, c + 1, c + 2, c + 3, c + 4); }},
      {"GetLinkAnalysisBitCount", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetLinkAnalysisBitCount(k, &i32); }},
      {"GetLinkAnalysisErrorCount", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetLinkAnalysisErrorCount(k, &i32); }},
      {"GetLinkAnalysisOperationalStatus", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.GetLinkAnalysisOperationalStatus(k, c, c + 1, c + 2); }},
      {"GetGetOffsetFrequency", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetGetOffsetFrequency(k, text); }},
      {"GetSignalVoltage", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetSignalVoltage(k, text); }},
      {"GetEstimatedEsNo", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetEstimatedEsNo(k, text); }},
      {"SetBitsyncQuickReactMode", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.SetBitsyncQuickReactMode(k, 0); }},
      {"GetBsEnableFspOption", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetBsEnableFspOption(k, &u8a); }},
      {"EnableBsFspSigQualMode", Kind::Newer,
       [](const Tq27Exports& a, int32_t k) { return a.EnableBsFspSigQualMode(k, 10, 5, 3, 1, 0); }},
      {"DisableBsFspSigQualMode", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.DisableBsFspSigQualMode(k); }},
      {"GetBsFspCount", Kind::Newer, [](const Tq27Exports& a, int32_t k) { return a.GetBsFspCount(k, &i16); }},
  };
}

// Both arrays start at -1 so a test can see which entries Open wrote, and reserved starts at 9 so
// the check for 0 proves Open cleared it. Returns the card count, which is -1 if Open never wrote
// it.
int32_t OpenLibrary(const Tq27Exports& api, int32_t opened[8]) {
  uint8_t reserved = 9;
  int32_t count = -1;
  int32_t second[8];
  for (int i = 0; i < 8; ++i) opened[i] = second[i] = -1;
  EXPECT_EQ(api.Open(&reserved, &count, opened, second), 0);
  EXPECT_EQ(reserved, 0);
  return count;
}

// The fixture counts how many exports it bound by name; 27 is the full table.
TEST(Tq27Dll, AllExportsBindByName) {
  Tq27LibraryFixture lib("bind", {Tq27Card(6)});
  ASSERT_TRUE(lib.Load());
  EXPECT_EQ(lib.bound, 27);
}

// Code 2 before Open, code 3 for indexes outside the one opened card (-1, 1 and 8), code 2 again
// after Close, and 0 once Open runs again.
TEST(Tq27Dll, GuardRefusesBeforeOpenAndOutsideTheCards) {
  Tq27LibraryFixture lib("guard", {Tq27Card(6)});
  ASSERT_TRUE(lib.Load());
  // Every guarded export gets the same before-Open answer, whatever its group.
  for (const GuardedExport& e : GuardedExports()) EXPECT_EQ(e.call(lib.api, 0), 2) << e.name << " before Open";
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(lib.api, opened), 1);
  for (const GuardedExport& e : GuardedExports()) {
    EXPECT_EQ(e.call(lib.api, -1), 3) << e.name;
    EXPECT_EQ(e.call(lib.api, 1), 3) << e.name;
    EXPECT_EQ(e.call(lib.api, 8), 3) << e.name;
  }
  lib.api.Close();
  int32_t status = 0;
  EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 2) << "after Close, although the card stays open";
  OpenLibrary(lib.api, opened);
  EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 0);
}

// Each case gives the expected code for each export group. A 0 there means the call may succeed or
// fail on its own terms but must not return 4. bitsyncOpened is the expected opened[0], and
// maxSource -1 means the output is left untouched.
TEST(Tq27Dll, CardsWithoutBitsyncWithoutRegistersAndOlderCards) {
  struct Case {
    const char* name;
    std::vector<std::string> knobs;
    int32_t irig, bitsync, newer;
    int32_t bitsyncOpened, maxSource;
  } cases[] = {
      {"nobitsync", {"NoBitsync=1"}, 0, 5, 5, 0, -1},
      {"inactive", {"Bar3=none"}, 4, 5, 5, 0, -1},
      {"older", {"OlderCard=1"}, 0, 0, 12, 1, 3},
  };
  for (const Case& c : cases) {
    Tq27LibraryFixture lib(c.name, {Tq27Card(6, c.knobs)});
    ASSERT_TRUE(lib.Load());
    int32_t opened[8];
    ASSERT_EQ(OpenLibrary(lib.api, opened), 1) << c.name;
    EXPECT_EQ(opened[0], c.bitsyncOpened) << c.name;
    EXPECT_EQ(opened[1], -1) << "entries from the count on are left";
    for (const GuardedExport& e : GuardedExports()) {
      // Example: for "inactive" (Bar3=none) IRIG exports must give 4 and every bitsync or newer
      // export 5. For "older", newer exports give 12.
      const int32_t expected = e.kind == Kind::Irig ? c.irig : e.kind == Kind::Bitsync ? c.bitsync : c.newer;
      const int32_t result = e.call(lib.api, 0);
      if (expected == 0)
        EXPECT_NE(result, 4) << c.name << " " << e.name;  // works or fails on its own terms
      else
        EXPECT_EQ(result, expected) << c.name << " " << e.name;
    }
    int32_t maxSource = -1;
    // The return code is ignored here; only the output matters. It stays -1 on cards without a
    // working bitsync and becomes 3 on the older card.
    lib.api.GetBitsyncMaxInputSource(0, &maxSource);
    EXPECT_EQ(maxSource, c.maxSource) << c.name;
    // Starts at 7, so the check below shows the export wrote the byte rather than leaving it.
    uint8_t fsp = 7;
    lib.api.GetBsEnableFspOption(0, &fsp);
    // Only the cases whose bitsync exports fail (code 5) require the byte to be cleared.
    if (c.bitsync) {
      EXPECT_EQ(fsp, 0) << "the byte is cleared on failure";
    }
  }
}

TEST(Tq27Dll, NullOutputsAreRefusedWithTheExportsFailureCode) {
  Tq27LibraryFixture lib("nulls", {Tq27Card(6)});
  ASSERT_TRUE(lib.Load());
  const Tq27Exports& a = lib.api;
  // The guard comes first: before Open, and for a card that does not exist,
  // a null output changes nothing about the answer.
  EXPECT_EQ(a.GetIrigStatus(0, nullptr), 2);
  EXPECT_EQ(a.GetBitsyncProgrammedBitRate(0, nullptr), 2);
  EXPECT_EQ(a.GetGetOffsetFrequency(0, nullptr), 2);
  EXPECT_EQ(a.GetBsEnableFspOption(0, nullptr), 2);
  int32_t opened[8];
  // After Open, a bad index still wins over a null output (3). A valid index with a null output
  // gives each export its own code, for example 7 for GetIrigStatus and 11 for LoadBitsyncSetup.
  OpenLibrary(lib.api, opened);
  EXPECT_EQ(a.GetIrigStatus(3, nullptr), 3);
  EXPECT_EQ(a.GetBitsyncOptions(-1, nullptr, nullptr), 3);
  EXPECT_EQ(a.GetIrigStatus(0, nullptr), 7);
  EXPECT_EQ(a.GetIrigNowtime(0, nullptr), 8);
  EXPECT_EQ(a.LoadIrigSetup(0, nullptr), 9);
  EXPECT_EQ(a.GetBitsyncStatus(0, nullptr), 10);
  EXPECT_EQ(a.LoadBitsyncSetup(0, nullptr), 11);
  EXPECT_EQ(a.GetBitsyncProgrammedBitRate(0, nullptr), 14);
  EXPECT_EQ(a.GetGetOffsetFrequency(0, nullptr), 22);
  EXPECT_EQ(a.GetBsEnableFspOption(0, nullptr), 5);
  // Open takes null for all four outputs and still returns 0.
  EXPECT_EQ(a.Open(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(Tq27Dll, FailedReadsHandBackZeroTimeAndDefaultOptions) {
  // The two knobs make the IRIG time read and the option and firmware reads fail on the simulated
  // card.
  Tq27LibraryFixture lib("failedreads", {Tq27Card(6, {"IrigBadDigits=1", "PeNeverRises=1"})});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(lib.api, opened), 1);
  double seconds = 123.0;
  EXPECT_EQ(lib.api.GetIrigNowtime(0, &seconds), 8);
  EXPECT_EQ(seconds, 0.0) << "not the caller's old value";
  // Both outputs start at 7, so the checks show the failed read wrote defaults: option20 1, bert
  // 0.
  uint8_t option20 = 7, bert = 7;
  EXPECT_EQ(lib.api.GetBitsyncOptions(0, &option20, &bert), 13);
  EXPECT_EQ(option20, 1);
  EXPECT_EQ(bert, 0);
  int32_t version = 7, revision = 7;
  EXPECT_EQ(lib.api.GetBitsyncFirmware(0, &version, &revision), 13);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(revision, 0);
}

// A thread holds the card-0 mutex by name while the export is called 12 times. Each call must time
// out with 27, but the log may carry the lock message only 10 times.
TEST(Tq27Dll, LockHeldByAnotherThreadTimesOutAndOnlyTenAreLogged) {
  Tq27LibraryFixture lib("lockthread", {Tq27Card(6)});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  OpenLibrary(lib.api, opened);
  // Manual-reset events that start unsignalled, so a signal stays set until the other side waits
  // on it.
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    // OpenMutexA only finds the named mutex if it already exists, as it must once the library has
    // opened card 0.
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "TQ27_CARD_0_IO_MUTEX");
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(taken);
    // Bounded wait, so the holder lets go after 60 s even if the test never signals release.
    WaitForSingleObject(release, 60000);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  ASSERT_EQ(WaitForSingleObject(taken, 5000), WAIT_OBJECT_0);
  int32_t status = 0;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 27);
  SetEvent(release);
  holder.join();
  EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 0);
  lib.Unload();
  // The log is read after Unload, when the library is no longer loaded.
  EXPECT_EQ(Tq27LibraryFixture::Count(lib.LogText(), "Tq26 Mutex is locked."), 10);
  EXPECT_NE(lib.LogText().find("002700  "), std::string::npos) << "log code 2700 + card";
  CloseHandle(taken);
  CloseHandle(release);
}

// Runs the holder helper on the card 0 mutex; returns its process handle.
HANDLE StartHolder(const char* mode, HANDLE* ready, HANDLE* release) {
  *ready = CreateEventA(nullptr, TRUE, FALSE, "tq27test_ready");
  *release = CreateEventA(nullptr, TRUE, FALSE, "tq27test_release");
  // Passes the card-0 mutex name, both event names and the mode. The events are named so the child
  // process can open them.
  std::string command = "\"" + TestExeFolder() + "\\tq27_mutex_holder.exe\" TQ27_CARD_0_IO_MUTEX tq27test_ready tq27test_release " + mode;
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into the command line, so it gets the string's own writable buffer
  // rather than a literal.
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
    return nullptr;
  // Only the process handle is used, so the thread handle is closed at once.
  CloseHandle(process.hThread);
  return process.hProcess;
}

// In "hold" mode the export returns 27 while the child still holds the lock, and 0 once the child
// is released and has exited. In "abandon" mode the child exits while still owning the mutex.
TEST(Tq27Dll, LockHeldByAnotherProcessAndAbandonedByIt) {
  Tq27LibraryFixture lib("lockprocess", {Tq27Card(6)});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  OpenLibrary(lib.api, opened);
  int32_t status = 0;
  {
    HANDLE ready, release;
    HANDLE process = StartHolder("hold", &ready, &release);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(lib.api.GetBitsyncStatus(0, &status), 27);
    SetEvent(release);
    WaitForSingleObject(process, 10000);
    EXPECT_EQ(lib.api.GetBitsyncStatus(0, &status), 0);
    CloseHandle(process);
    CloseHandle(ready);
    CloseHandle(release);
  }
  {
    HANDLE ready, release;
    HANDLE process = StartHolder("abandon", &ready, &release);
    ASSERT_NE(process, nullptr);
    // The test waits for the child to exit, not for ready, so the mutex is already abandoned when
    // the export is called.
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 27) << "the abandoned wait reports a time-out";
    EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 0) << "and does not keep the card locked";
    // Another thread can take the lock again as well.
    std::thread other([&] { EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 0); });
    other.join();
    CloseHandle(process);
    CloseHandle(ready);
    CloseHandle(release);
  }
  lib.Unload();
  EXPECT_NE(lib.LogText().find("Tq26 Mutex was abandoned by its owner."), std::string::npos);
}

TEST(Tq27Dll, OperatorProgramSequenceEndToEnd) {
  // Two cards: card 0 with default behaviour, and card 1 an older card on device 9056.
  Tq27LibraryFixture lib("sequence", {Tq27Card(6), Tq27Card(7, {"OlderCard=1"}, 9056)});
  ASSERT_TRUE(lib.Load());
  const Tq27Exports& a = lib.api;
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(a, opened), 2);
  EXPECT_EQ(opened[0], 1);
  EXPECT_EQ(opened[1], 1);
  EXPECT_EQ(opened[2], -1);

  int32_t maxSource = 0;
  ASSERT_EQ(a.GetBitsyncMaxInputSource(0, &maxSource), 0);
  // The newer card reports 12 input sources and the older one 3.
  EXPECT_EQ(maxSource, 12);
  ASSERT_EQ(a.GetBitsyncMaxInputSource(1, &maxSource), 0);
  EXPECT_EQ(maxSource, 3);

  uint8_t option20 = 9, bert = 9;
  ASSERT_EQ(a.GetBitsyncOptions(0, &option20, &bert), 0);
  EXPECT_EQ(option20, 1);
  EXPECT_EQ(bert, 1);
  int32_t version = 0, revision = 0;
  ASSERT_EQ(a.GetBitsyncFirmware(0, &version, &revision), 0);
  EXPECT_EQ(version, 0x0707);
  EXPECT_EQ(revision, 0x92);

  IrigSetupRecord irig = {};
  // With an internal clock the IRIG status reads 5 right after the load.
  irig.SourceExternal = 0;  // internal clock, seeded from the PC
  ASSERT_EQ(a.LoadIrigSetup(0, &irig), 0);
  int32_t irigStatus = 0;
  ASSERT_EQ(a.GetIrigStatus(0, &irigStatus), 0);
  EXPECT_EQ(irigStatus, 5);
  double seconds = 0;
  ASSERT_EQ(a.GetIrigNowtime(0, &seconds), 0);
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME file;
  SystemTimeToFileTime(&now, &file);
  SYSTEMTIME yearStart = now;
  yearStart.wMonth = 1;
  yearStart.wDay = 1;
  yearStart.wHour = yearStart.wMinute = yearStart.wSecond = yearStart.wMilliseconds = 0;
  FILETIME startFile;
  SystemTimeToFileTime(&yearStart, &startFile);
  // FILETIME counts 100-ns units, so dividing by 1e7 gives seconds since local midnight on 1
  // January. Example: at 00:00:10 on 2 January this is 86410, and the card should read 172810
  // within 3 s.
  const double sinceNewYear =
      (static_cast<double>((ULARGE_INTEGER{{file.dwLowDateTime, file.dwHighDateTime}}).QuadPart) -
       static_cast<double>((ULARGE_INTEGER{{startFile.dwLowDateTime, startFile.dwHighDateTime}}).QuadPart)) / 1e7;
  EXPECT_NEAR(seconds, sinceNewYear + 86400.0, 3.0) << "card day counts from 1";

  Tq27BitsyncSetup setup = {};
  setup.Model = 2;
  setup.InputSource = 5;
  setup.InputCode = 3;
  setup.OutputCode = 17;
  setup.LoopBandwidth = 1;
  setup.BitRate = 2048000;
  ASSERT_EQ(a.SetBitsyncQuickReactMode(0, 1), 0);
  ASSERT_EQ(a.LoadBitsyncSetup(0, &setup), 0);
  // The same set-up with quick-react mode and model 2 still loads on the older card.
  ASSERT_EQ(a.LoadBitsyncSetup(1, &setup), 0) << "an older card takes the plain stream";
  Tq27BitsyncSetup tooFast = setup;
  tooFast.BitRate = 200000000;
  // A 200000000 bit/s rate is refused with 11, and the log records it as out of range.
  EXPECT_EQ(a.LoadBitsyncSetup(0, &tooFast), 11);

  int32_t value = 0;
  uint8_t loop = 0;
  ASSERT_EQ(a.GetBitsyncProgrammedBitRate(0, &value), 0);
  EXPECT_EQ(value, 2048000);
  ASSERT_EQ(a.GetBitsyncProgrammedInputCode(0, &value), 0);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(a.GetBitsyncProgrammedOutputCode(0, &value), 0);
  EXPECT_EQ(value, 17);
  ASSERT_EQ(a.GetBitsyncProgrammedLoopBw(0, &loop), 0);
  EXPECT_EQ(loop, 1);
  // The programmed read-backs work on card 0 but return 12 on the older card.
  EXPECT_EQ(a.GetBitsyncProgrammedBitRate(1, &value), 12) << "older card: no special status";

  // The poll cycle: four lock-status reads, then the link-analysis group.
  int32_t status = -1;
  for (int tick = 0; tick < 4; ++tick) ASSERT_EQ(a.GetBitsyncStatus(0, &status), 0);
  EXPECT_EQ(status, 2) << "b mode: the fourth read takes the operational status";
  char s[4] = {9, 9, 9, 9};
  ASSERT_EQ(a.GetBitSyncOperationalStatus(0, s, s + 1, s + 2, s + 3), 0);
  // Compared as four raw bytes, so the leading zero byte is not taken as a terminator.
  EXPECT_EQ(std::string(s, 4), std::string("\x00\x01\x00\x00", 4));
  char b[5];
  ASSERT_EQ(a.GetBIT(0, b, b + 1, b + 2, b + 3, b + 4), 0);
  EXPECT_EQ(b[4], 4);
  ASSERT_EQ(a.GetLinkAnalysisBitCount(0, &value), 0);
  EXPECT_EQ(value, 1000000);
  ASSERT_EQ(a.GetLinkAnalysisErrorCount(0, &value), 0);
  EXPECT_EQ(value, 12);
  char la[3];
  ASSERT_EQ(a.GetLinkAnalysisOperationalStatus(0, la, la + 1, la + 2), 0);
  EXPECT_EQ(la[0], 1);
  char text[18];
  // Filled with 'x' first, so a missing terminator or a stale byte would fail the string
  // comparison.
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(a.GetGetOffsetFrequency(0, text), 0);
  EXPECT_STREQ(text, " -0.125");
  ASSERT_EQ(a.GetSignalVoltage(0, text), 0);
  EXPECT_STREQ(text, "  1.250");
  ASSERT_EQ(a.GetEstimatedEsNo(0, text), 0);
  EXPECT_STREQ(text, "  12.50");

  uint8_t fsp = 0;
  ASSERT_EQ(a.GetBsEnableFspOption(0, &fsp), 0);
  EXPECT_EQ(fsp, 1);
  EXPECT_EQ(a.EnableBsFspSigQualMode(0, 100, 32, 4, 0x12345678, 0), 0);
  // The same call with 65 instead of 32 in the third argument is refused with 5. After Disable,
  // the count read also returns 5.
  EXPECT_EQ(a.EnableBsFspSigQualMode(0, 100, 65, 4, 0x12345678, 0), 5);
  EXPECT_EQ(a.DisableBsFspSigQualMode(0), 0);
  int16_t count = 0;
  EXPECT_EQ(a.GetBsFspCount(0, &count), 5);

  a.Close();
  lib.Unload();
  const std::string log = lib.LogText();
  EXPECT_NE(log.find("--------------------DLL START----------------------"), std::string::npos);
  EXPECT_NE(log.find("DLL Version 5.00"), std::string::npos);
  EXPECT_NE(log.find("Counting installed cards for cardname TQ27"), std::string::npos);
  EXPECT_NE(log.find("Signature for TQ27 card 1 is TQ027"), std::string::npos);
  EXPECT_NE(log.find("Signature for TQ27 card 2 is TQ027"), std::string::npos);
  EXPECT_NE(log.find("   Is Newer Decom Card is NO"), std::string::npos);
  EXPECT_NE(log.find("Quick React Mode Set"), std::string::npos);
  EXPECT_NE(log.find("LoadBitsyncSetup: BitRate out of range"), std::string::npos);
  EXPECT_NE(log.find("DLL END"), std::string::npos) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
  // OpenMutexA returns null once no handle to the named mutex remains anywhere.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "TQ27_CARD_0_IO_MUTEX"), nullptr) << "unload closed the card locks";
}

// Command bytes as the card received them: each write to register 14
// followed by a low-high pulse on register 15 while no reply waits.
std::vector<std::string> StrobedCommands(const std::vector<std::string>& journal) {
  // Journal lines look like "D5 W S3 0020 01": device, W for write, space, four-digit offset,
  // two-digit value. Only write lines of 15 or more characters are used.
  std::vector<std::string> commands;
  std::string pending;
  bool low = false;
  for (const std::string& line : journal) {
    if (line.size() < 15 || line.compare(line.find(' '), 4, " W S") != 0) continue;
    const std::string offset = line.substr(line.size() - 7, 4);
    const std::string value = line.substr(line.size() - 2);
    const int byte = std::stoi(value, nullptr, 16);
    // A write to 000E only stores the byte. A later write to 000F with bit 0x04 clear arms the
    // strobe, and the next 000F write with that bit set sends the stored byte.
    if (offset == "000E") {
      pending = value;
    } else if (offset == "000F" && !(byte & 0x04)) {
      low = true;
    } else if (offset == "000F" && low) {
      low = false;
      // pending is cleared after each strobe, so a second pulse with no new 000E write adds
      // nothing.
      if (!pending.empty()) commands.push_back(pending);
      pending.clear();
    }
  }
  return commands;
}

TEST(Tq27Dll, QuickReactAndSpecialCommandsOnTheBus) {
  // Built with the extra true flag; the strobed commands are later read from the fixture's journal
  // lines.
  Tq27LibraryFixture lib("trace", {Tq27Card(6)}, true);
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(lib.api, opened), 1);
  uint8_t option20 = 0, bert = 0;
  ASSERT_EQ(lib.api.GetBitsyncOptions(0, &option20, &bert), 0);
  ASSERT_EQ(lib.api.SetBitsyncQuickReactMode(0, 0x101), 0);  // the low byte counts
  Tq27BitsyncSetup setup = {};
  setup.BitRate = 1024000;
  setup.LoopBandwidth = 3;
  ASSERT_EQ(lib.api.LoadBitsyncSetup(0, &setup), 0);
  lib.Unload();
  // Each group of commands sits in the order the calls were made: options read, quick-react on,
  // then the set-up load.
  const std::vector<std::string> commands = StrobedCommands(lib.JournalLines());
  const std::vector<std::string> expected = {
      "ED", "0A",                                                  // configuration read
      "0E", "0A",                                                  // quick react on
      "00", "02", "90", "11", "20", "32", "44", "50", "60", "70",  // set-up: rate
      "82", "A0", "B0", "0E", "08", "00",                          // loop, codes, modes
      "C0", "C2", "C8", "CD", "CB", "0A"};                         // special commands
  EXPECT_EQ(commands, expected);
}

TEST(Tq27Dll, StatusPollsAndLinkAnalysisFromTwoThreadsDoNotInterleave) {
  // ConfigBytes sets the card's configuration bytes. The two threads then call the status and
  // link-analysis exports at the same time.
  Tq27LibraryFixture lib("twothreads", {Tq27Card(6, {"ConfigBytes=00 00 31 4E 78 92"})});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(lib.api, opened), 1);
  uint8_t option20 = 0, bert = 0;
  ASSERT_EQ(lib.api.GetBitsyncOptions(0, &option20, &bert), 0);
  int badStatus = 0, badCount = 0;
  std::thread ui([&] {
    for (int i = 0; i < 40; ++i) {
      int32_t status = -1;
      // Any call that fails or returns a value other than 2 is counted as bad.
      if (lib.api.GetBitsyncStatus(0, &status) != 0 || status != 2) ++badStatus;
    }
  });
  std::thread worker([&] {
    for (int i = 0; i < 8; ++i) {
      int32_t errors = -1, bits = -1;
      // With the card's fixed counts, any error count other than 12 or bit count other than
      // 1000000 is counted as bad.
      if (lib.api.GetLinkAnalysisErrorCount(0, &errors) != 0 || errors != 12) ++badCount;
      if (lib.api.GetLinkAnalysisBitCount(0, &bits) != 0 || bits != 1000000) ++badCount;
    }
  });
  ui.join();
  worker.join();
  EXPECT_EQ(badStatus, 0);
  EXPECT_EQ(badCount, 0);
}

TEST(Tq27Dll, BusyBitsyncFailsTheSetupAndIsGivenUp) {
  // StuckBusy keeps the bitsync busy bit set, so status reads 4 before the set-up.
  Tq27LibraryFixture lib("stuckbusy", {Tq27Card(6, {"StuckBusy=1"})});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  ASSERT_EQ(OpenLibrary(lib.api, opened), 1);
  int32_t status = -1;
  ASSERT_EQ(lib.api.GetBitsyncStatus(0, &status), 0);
  EXPECT_EQ(status, 4) << "busy bit set";
  Tq27BitsyncSetup setup = {};
  setup.BitRate = 1000000;
  // The set-up fails with 11. The next status read then returns 10 and writes 5, showing the
  // bitsync was given up.
  EXPECT_EQ(lib.api.LoadBitsyncSetup(0, &setup), 11);
  EXPECT_EQ(lib.api.GetBitsyncStatus(0, &status), 10) << "the bitsync was given up";
  EXPECT_EQ(status, 5);
  lib.Unload();
  const std::string log = lib.LogText();
  EXPECT_NE(log.find("Bitsync for card 1 Invalid bitsync source command."), std::string::npos);
  EXPECT_NE(log.find("002700  "), std::string::npos);
  EXPECT_NE(log.find("LoadBitsyncSetup: TQ27ER_BITSYNCSETUP"), std::string::npos);
}

// Another thread owns card 0's mutex, created by name before Load, so the library meets a held
// lock while loading. Load still succeeds, the card opens with its objects, and the log shows the
// wait.
TEST(Tq27Dll, ACardWhoseLockAnotherHoldsAtLoadIsOpenedAllTheSame) {
  Tq27LibraryFixture lib("lockatload", {Tq27Card(6)});
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "TQ27_CARD_0_IO_MUTEX");
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(taken);
    WaitForSingleObject(release, 60000);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  ASSERT_EQ(WaitForSingleObject(taken, 5000), WAIT_OBJECT_0);
  ASSERT_TRUE(lib.Load());
  SetEvent(release);
  holder.join();
  int32_t opened[8];
  EXPECT_EQ(OpenLibrary(lib.api, opened), 1);
  EXPECT_EQ(opened[0], 1) << "the card keeps its objects";
  int32_t status = 0;
  EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 0);
  EXPECT_EQ(lib.api.GetBitsyncStatus(0, &status), 0);
  lib.Unload();
  const std::string log = lib.LogText();
  EXPECT_NE(log.find("Tq26 Mutex is locked."), std::string::npos) << "the wait at load is logged";
  EXPECT_NE(log.find("Signature for TQ27 card"), std::string::npos);
  CloseHandle(taken);
  CloseHandle(release);
}

// Nine cards: four on 9056 (journal devices D1 to D4) and five on 9080 (D5 to D9). The 9080 cards
// are counted first, so only three places are left for the 9056 pass and eight cards open.
TEST(Tq27Dll, EightCardsAtMostNineEightyFirst) {
  std::vector<Tq27BusDevice> devices;
  for (int i = 0; i < 4; ++i) devices.push_back(Tq27Card(10 + i, {}, 9056));
  for (int i = 0; i < 5; ++i) devices.push_back(Tq27Card(20 + i, {}, 9080));
  Tq27LibraryFixture lib("eightcards", devices, true);
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  EXPECT_EQ(OpenLibrary(lib.api, opened), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(opened[i], 1) << "card " << i;
  int32_t status = 0;
  EXPECT_EQ(lib.api.GetIrigStatus(7, &status), 0);
  // Index 8 is past the last opened card and gets 3, as for any index outside the cards.
  EXPECT_EQ(lib.api.GetIrigStatus(8, &status), 3);
  lib.Unload();
  const std::string log = lib.LogText();
  const size_t second = log.find("Device ID 9056");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(log.find("Device ID 9080"), std::string::npos);
  EXPECT_LT(log.find("Device ID 9080"), second) << "9080 cards are counted first";
  EXPECT_NE(log.find("Total cards of this type found is 3", second), std::string::npos)
      << "the 9056 count is asked for the three places left";
  EXPECT_EQ(Tq27LibraryFixture::Count(log, "Signature for TQ27 card"), 8);
  // The card-number register (0x20 of space 3) numbers cards 0..6 as 1..7
  // and card 7 as 0; devices 1..3 are the 9056 cards 5..7, device 4 is left out.
  std::vector<std::string> numbers;
  for (const std::string& line : lib.JournalLines())
    if (line.find(" W S3 0020 ") != std::string::npos) numbers.push_back(line);
  const std::vector<std::string> expected = {"D5 W S3 0020 01", "D6 W S3 0020 02", "D7 W S3 0020 03",
                                             "D8 W S3 0020 04", "D9 W S3 0020 05", "D1 W S3 0020 06",
                                             "D2 W S3 0020 07", "D3 W S3 0020 00"};
  EXPECT_EQ(numbers, expected);
}

// Eight 9080 cards fill every place, yet the 9056 pass still runs and logs that it found 0 cards;
// eight signatures are logged, one per opened card.
TEST(Tq27Dll, EightNineEightyCardsStillRunTheNineFiftySixPassWithNoPlaceLeft) {
  std::vector<Tq27BusDevice> devices;
  for (int i = 0; i < 8; ++i) devices.push_back(Tq27Card(20 + i, {}, 9080));
  devices.push_back(Tq27Card(10, {}, 9056));
  Tq27LibraryFixture lib("eightplusone", devices);
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  EXPECT_EQ(OpenLibrary(lib.api, opened), 8);
  lib.Unload();
  const std::string log = lib.LogText();
  const size_t second = log.find("Device ID 9056");
  ASSERT_NE(second, std::string::npos) << "the 9056 pass is logged";
  EXPECT_NE(log.find("Found 0 Cards Installed", second), std::string::npos);
  EXPECT_EQ(Tq27LibraryFixture::Count(log, "Signature for TQ27 card"), 8);
}

TEST(Tq27Dll, Tq38StandsInWithTheMarkerFile) {
  // The card reports a subsystem ID that this test treats as a TQ38 rather than a TQ27.
  Tq27LibraryFixture lib("marker", {Tq27Card(6, {"SubsystemId=0x0380B00B"})});
  {
    // The empty marker file is created in the current directory before Load.
    FILE* marker = std::fopen("38as27.txt", "w");
    ASSERT_NE(marker, nullptr);
    std::fclose(marker);
  }
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  EXPECT_EQ(OpenLibrary(lib.api, opened), 1);
  lib.Unload();
  // Removed after Unload, so the second fixture below loads without the marker.
  std::remove("38as27.txt");
  const std::string log = lib.LogText();
  EXPECT_NE(log.find("HAVE FAKE 27 USING AN TQ38..REMOVE THE FILE 38AS27.TXT FOR SHIPPING"), std::string::npos);
  // The log must contain exactly four lines of 67 '=' characters around the marker warning.
  EXPECT_EQ(Tq27LibraryFixture::Count(log, std::string(67, '=')), 4);

  Tq27LibraryFixture plain("nomarker", {Tq27Card(6, {"SubsystemId=0x0380B00B"})});
  ASSERT_TRUE(plain.Load());
  EXPECT_EQ(OpenLibrary(plain.api, opened), 0) << "a TQ38 is no TQ27 without the marker";
}

TEST(Tq27Dll, NoCardsOnTheBus) {
  // The bus holds one device of another kind with a foreign vendor and device ID, so Open finds 0
  // cards and index 0 gets 3.
  Tq27LibraryFixture lib("nocards", {{"Kind=Other", "VendorId=0x8086", "DeviceId=0x1237"}});
  ASSERT_TRUE(lib.Load());
  int32_t opened[8];
  EXPECT_EQ(OpenLibrary(lib.api, opened), 0);
  int32_t status = 0;
  EXPECT_EQ(lib.api.GetIrigStatus(0, &status), 3);
}

}  // namespace

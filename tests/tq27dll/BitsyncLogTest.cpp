// The set-up and status-read dumps written with the debug marker present.
#include <gtest/gtest.h>

#include "BitsyncBench.h"

namespace {

// Fills only the fields the dumps are checked for; the zero-initialized rest logs as NO, as the
// BitDecisionDetector line shows.
Tq27BitsyncSetup DumpSetup() {
  Tq27BitsyncSetup s{};
  s.Model = 2;
  s.BitRate = 1024000;
  s.LoopBandwidth = 3;
  s.InputCode = 4;
  s.OutputCode = 4;
  s.KnownErrorMode = 1;
  return s;
}

// A Model number with no label, such as 9, is logged as UNKNOWN MODEL, while 2 and 5 each have a
// name.
TEST(BitsyncLog, SetupDumpLabelsAndValues) {
  ModelBench bench;
  LogBitsyncSetup(DumpSetup());
  EXPECT_TRUE(bench.Logged("The Setup Data Used is as follow:"));
  EXPECT_TRUE(bench.Logged("Model                             8150RM"));
  EXPECT_TRUE(bench.Logged("BitRate                           1024000"));
  EXPECT_TRUE(bench.Logged("KnownErrorMode  YES"));
  EXPECT_TRUE(bench.Logged("BitDecisionDetector (k^2 or I&D)  NO"));
  Tq27BitsyncSetup odd = DumpSetup();
  odd.Model = 9;
  bench.ClearLog();
  LogBitsyncSetup(odd);
  EXPECT_TRUE(bench.Logged("Model                             UNKNOWN MODEL"));
  odd.Model = 5;
  LogBitsyncSetup(odd);
  EXPECT_TRUE(bench.Logged("Model                             TQ26V2_10TQ31"));
}

// With debug set, a complete send logs each step and each register write, then reads status back
// and dumps it between two banner lines; the dumped bitrate, loopbw and inputcode echo DumpSetup.
TEST(BitsyncLog, DebugSendFramesTheStreamAndDumpsWhatTheCardReports) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  open.b.debug = true;
  bench.ClearLog();
  const Tq27BitsyncSetup s = DumpSetup();
  ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false));
  for (const char* line :
       {" TQ26 SendCompleteBitsyncSetup Routine START", "SetBitsyncInputSource()....",
        "FillInCommandAry()....", "Strobe In Commands....", "Strobe In Command 0x00",
        "Bitsync Register Write ---  Reg : 0x0E , Data : 0x00", " TQ26 SendCompleteBitsyncSetup Routine END",
        "<<<<<<<<<<<< Status Reads from The Bitsync >>>>>>>>>>>>>>>", "bitrate = 1024000", "loopbw = 3",
        "inputcode = 4", "overallbitstatus = 0", "powermonitorstatus = 4",
        "------------ DONE with Status Reads from The Bitsync ---------------"})
    EXPECT_TRUE(bench.Logged(line)) << line;
  // inUse is cleared again once the send and its status dump are over.
  EXPECT_FALSE(open.b.inUse);
}

// peNeverRises makes the status reads fail after the set-up has been written, so the dump gives up
// after five tries and never reaches the configuration values or the closing banner, while the
// send itself still reports success.
TEST(BitsyncLog, DumpEndsWhenTheConfigurationCannotBeRead) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  open.b.debug = true;
  const Tq27BitsyncSetup s = DumpSetup();
  bench.model.options.peNeverRises = true;
  bench.ClearLog();
  ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false)) << "the set-up itself went through";
  EXPECT_TRUE(bench.Logged("<<<<<<<<<<<< Status Reads from The Bitsync >>>>>>>>>>>>>>>"));
  EXPECT_TRUE(bench.Logged("RequestSpecialStatus() failed 5 times"));
  EXPECT_FALSE(bench.Logged("option20mbit = "));
  EXPECT_FALSE(bench.Logged("DONE with Status Reads"));
}

// debug starts false, so neither dump nor the register-write lines appear, not even around a later
// link-analysis read.
TEST(BitsyncLog, NoDumpsWithoutTheMarker) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  ASSERT_FALSE(open.b.debug);
  bench.ClearLog();
  const Tq27BitsyncSetup s = DumpSetup();
  ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false));
  int32_t count = 0;
  ASSERT_TRUE(open.b.GetLinkAnalysisBitCount(&count));
  EXPECT_FALSE(bench.Logged("The Setup Data Used is as follow:"));
  EXPECT_FALSE(bench.Logged("Status Reads from The Bitsync"));
  EXPECT_FALSE(bench.Logged("Bitsync Register Write"));
}

}  // namespace

/*
 * Checks a report against its golden text with the user direct addresses masked first, or, when
 * SONDRIK_WRITE_GOLDEN is "1", writes the masked text as that golden file instead. The golden
 * folder comes from SONDRIK_GOLDEN_DIR at build time.
 */
#include "GoldenReport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#ifndef SONDRIK_GOLDEN_DIR
#error SONDRIK_GOLDEN_DIR names the folder of the golden texts
#endif

std::string GoldenPath(const std::string& name) { return std::string(SONDRIK_GOLDEN_DIR) + "/" + name + ".txt"; }

std::string ReadGolden(const std::string& name) { return ReadWholeFileText(GoldenPath(name)); }

void ExpectGolden(const std::string& name, const std::string& report) {
  std::string actual = MaskDirectAddresses(report);
  char flag[8] = "";
  if (GetEnvironmentVariableA("SONDRIK_WRITE_GOLDEN", flag, sizeof flag) && std::string(flag) == "1") {
    // Binary mode keeps the CR LF line ends byte for byte as the report has them.
    std::ofstream(GoldenPath(name), std::ios::binary | std::ios::trunc) << actual;
    return;
  }
  std::string expected = ReadGolden(name);
  // A missing file reads as empty text, so the test stops here with the file's path rather than
  // reporting a line difference.
  ASSERT_FALSE(expected.empty()) << "no golden text " << GoldenPath(name);
  EXPECT_TRUE(expected == actual) << name << ": " << FirstDifference(expected, actual);
}

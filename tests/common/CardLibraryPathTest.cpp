/*
 * Checks when the prefixed W10_ card library name is chosen over the plain one. The decision table
 * points MarkerFolder at a scratch folder and Wow64Probe at FakeWow64. For each row it writes the
 * marker files and a program-folder entry, sets StartDirectory, then checks UseWin10Dll,
 * MakeDllPath and both marker checks, and deletes what it made. Both globals are restored at the
 * end.
 */
#include "CardLibraryPath.h"

#include <gtest/gtest.h>

#include <cstring>

#include "LogStart.h"
#include "LogTestSupport.h"

namespace {

// Read by FakeWow64, which the decision table installs as Wow64Probe, so each row decides whether
// the process counts as WOW64.
bool wow64 = false;
bool FakeWow64() { return wow64; }

struct PathRuleCase {
  bool wow64, win10Marker, win7Marker;
  const char* programFolderEntry;  // "" for none; ending in '\' makes a folder
  // Whether the W10_ name is expected for the row.
  bool prefixed;
};

TEST(CardLibraryPath, DecisionTable) {
  ScratchFolder folder("card_path_test");
  std::string markers = folder.File("WinDriver\\");
  std::string program = folder.File("Program");
  CreateDirectoryA(markers.c_str(), nullptr);
  const char* savedMarkers = MarkerFolder;
  MarkerFolder = markers.c_str();
  auto savedProbe = Wow64Probe;
  Wow64Probe = FakeWow64;

  // Without WOW64 the name is always plain, and the Windows 7 marker beats the Windows 10 one.
  // With no marker at all, only a file whose name starts with W10_ in the program folder selects
  // the prefix; a folder of that name does not.
  const PathRuleCase cases[] = {
      {false, true, true, "W10_TQ31DLL.dll", false},  // 32-bit Windows: always plain
      {true, true, true, "", false},                  // both markers: Windows 7 wins
      {true, true, false, "", true},
      {true, false, true, "W10_TQ31DLL.dll", false},
      {true, false, false, "W10_ANY.dll", true},      // any W10_ library
      {true, false, false, "", false},
      {true, false, false, "TQ31DLL.dll", false},
      {true, false, false, "W10_DIR.dll\\", false},   // a folder found first
  };
  for (const auto& c : cases) {
    CreateDirectoryA(program.c_str(), nullptr);
    std::string entry = c.programFolderEntry;
    if (!entry.empty() && entry.back() == '\\') {
      CreateDirectoryA((program + "\\" + entry).c_str(), nullptr);
    } else if (!entry.empty()) {
      WriteWholeFile(program + "\\" + entry, "x");
    }
    if (c.win10Marker) WriteWholeFile(markers + "ThisIsWin10DevPc.txt", "");
    if (c.win7Marker) WriteWholeFile(markers + "ThisIsWin7DevPc.txt", "");
    wow64 = c.wow64;
    std::strcpy(StartDirectory, program.c_str());

    std::string expected = program + (c.prefixed ? "\\W10_TQ31DLL.dll" : "\\TQ31DLL.dll");
    EXPECT_EQ(c.prefixed, UseWin10Dll()) << entry;
    // The folder and the letter case of the given name are dropped: the result is StartDirectory
    // plus either TQ31DLL.dll or W10_TQ31DLL.dll.
    EXPECT_EQ(expected, MakeDllPath("C:\\any\\TQ31DLL.DLL").str()) << entry;
    // The marker checks hold only under WOW64, whatever files are present.
    EXPECT_EQ(c.wow64 && c.win10Marker, IsWin10DevPc());
    EXPECT_EQ(c.wow64 && c.win7Marker, IsWin7DevPc());

    // The markers and the entry are removed so the next row starts from an empty program folder;
    // the folder itself is kept.
    DeleteFileA((markers + "ThisIsWin10DevPc.txt").c_str());
    DeleteFileA((markers + "ThisIsWin7DevPc.txt").c_str());
    if (!entry.empty() && entry.back() == '\\') {
      RemoveDirectoryA((program + "\\" + entry).c_str());
    } else if (!entry.empty()) {
      DeleteFileA((program + "\\" + entry).c_str());
    }
  }
  MarkerFolder = savedMarkers;
  Wow64Probe = savedProbe;
}

TEST(CardLibraryPath, TestProcessIsWow64OnlyWhenThirtyTwoBit) {
  // The tests run on 64-bit Windows (Wine's 64-bit prefix): a 32-bit test
  // process is a WOW64 process there, a 64-bit one is not.
  const bool thirtyTwoBitProcess = sizeof(void*) == 4;
  EXPECT_EQ(thirtyTwoBitProcess, IsWow64());
}

}  // namespace

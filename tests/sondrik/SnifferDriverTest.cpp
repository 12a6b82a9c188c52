// The driver check at start-up: the version line, and the install batch file
// when the driver does not answer, run for real through the command
// processor from a folder whose name has a blank and a shell character.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "LogCapture.h"
#include "LogStart.h"
#include "SimBusFixture.h"
#include "SnifferDriver.h"

namespace {

std::string CurrentFolder() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// StartDirectory and the current directory set to a fresh folder, and put
// back afterwards; TQ_SIMULATED_BUS names bus.ini in it.
class StartFolder {
 public:
  explicit StartFolder(const std::string& path) : path_(path) {
    std::strcpy(savedStart_, StartDirectory);
    saved_ = CurrentFolder();
    std::string command = "cmd.exe /c rmdir /s /q \"" + path + "\" 2>nul";
    RunQuiet(command);
    CreateDirectoryA(path.c_str(), nullptr);
    std::strcpy(StartDirectory, path.c_str());
    SetCurrentDirectoryA(path.c_str());
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", (path + "\\bus.ini").c_str());
  }
  ~StartFolder() {
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
    SetCurrentDirectoryA(saved_.c_str());
    std::strcpy(StartDirectory, savedStart_);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "\\" + name, std::ios::binary) << text;
  }
  void MakeFolder(const std::string& name) const { CreateDirectoryA((path_ + "\\" + name).c_str(), nullptr); }

  static void RunQuiet(std::string command) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

 private:
  std::string path_;
  std::string saved_;
  char savedStart_[260];
};

const char kBus[] = "[SimulatedBus]\r\nDevices=0\r\nDriverVersion=1005\r\n";
const char kInstallFailed[] =
    "ATTEMPT TO INSTALL HARDWARE DRIVER FAILED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!";

TEST(DriverVersion, TwoDigitsAfterThePoint) {
  struct Case {
    uint32_t version;
    const char* text;
  } cases[] = {{1020, "WINDRIVER Version 10.20"}, {1005, "WINDRIVER Version 10.05"},
               {0, "WINDRIVER Version 0.00"},     {999, "WINDRIVER Version 9.99"},
               {1100, "WINDRIVER Version 11.00"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, DriverVersionText(c.version).str()) << c.version;
}

TEST(DriverCheck, APresentDriverLogsItsVersion) {
  StartFolder folder("C:\\sondrik driver present");
  folder.Write("bus.ini", kBus);
  LogCapture log;
  EXPECT_TRUE(CheckHardwareDriver());
  const auto& entries = log.Entries();
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ(std::string(55, '>'), entries[0].text);
  EXPECT_EQ(1, entries[0].code);
  EXPECT_EQ("WINDRIVER Version 10.05", entries[1].text);
  EXPECT_EQ(1005, entries[1].code);
  EXPECT_EQ(entries[0].text, entries[2].text);
}

TEST(DriverCheck, NoDriverAndNoBatchFile) {
  StartFolder folder("C:\\sondrik no driver");
  LogCapture log;
  EXPECT_FALSE(CheckHardwareDriver());
  std::vector<std::string> expected = {
      "HARDWARE DRIVER NOT LOADED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!",
      "Attempting to install HARDWARE DRIVER..........",
      "    .... Tried to run C:\\sondrik no driver\\DriverTools\\WindriverLoad.bat  and it does not exist.  "
      "Located on your Install CD and put it here.",
      kInstallFailed};
  EXPECT_EQ(expected, log.Texts());
  for (const LoggedEntry& entry : log.Entries()) EXPECT_EQ(1, entry.code);
}

HANDLE FailToStart(const std::string&, const std::string&) { return nullptr; }

TEST(DriverCheck, ABatchFileThatCannotStart) {
  StartFolder folder("C:\\sondrik no start");
  folder.MakeFolder("DriverTools");
  folder.Write("DriverTools\\WindriverLoad.bat", "@echo off\r\n");
  StartInstallBatch = FailToStart;
  LogCapture log;
  EXPECT_FALSE(InstallHardwareDriver());
  StartInstallBatch = StartBatchFile;
  std::vector<std::string> expected = {
      "Attempting to install HARDWARE DRIVER..........",
      "    .... Tried to run C:\\sondrik no start\\DriverTools\\WindriverLoad.bat  and it failed", kInstallFailed};
  EXPECT_EQ(expected, log.Texts());
  EXPECT_EQ("C:\\sondrik no start", CurrentFolder());
}

// The batch file brings the driver up by putting the bus file in place,
// from its own folder (relative paths). Asked right after the start, the
// driver would not answer yet: the check waits for the batch file.
TEST(DriverCheck, TheInstallBatchFileRunsFromAFolderWithBlanksAndAnAmpersand) {
  StartFolder folder("C:\\sondrik drv & test");
  folder.Write("prepared-bus.ini", kBus);
  folder.MakeFolder("DriverTools");
  folder.Write("DriverTools\\WindriverLoad.bat", "@echo off\r\ncopy /y ..\\prepared-bus.ini ..\\bus.ini >nul\r\n");
  LogCapture log;
  EXPECT_TRUE(CheckHardwareDriver());
  std::vector<std::string> expected = {"HARDWARE DRIVER NOT LOADED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!",
                                       "Attempting to install HARDWARE DRIVER..........",
                                       std::string(55, '>'), "WINDRIVER Version 10.05", std::string(55, '>')};
  EXPECT_EQ(expected, log.Texts());
  EXPECT_EQ("C:\\sondrik drv & test", CurrentFolder());
}

// A batch file that does not bring the driver up is waited for and then
// reported as a failed install.
TEST(DriverCheck, ABatchFileThatLeavesNoDriver) {
  StartFolder folder("C:\\sondrik drv fails");
  folder.MakeFolder("DriverTools");
  folder.Write("DriverTools\\WindriverLoad.bat", "@echo off\r\necho nothing > ran.txt\r\n");
  LogCapture log;
  EXPECT_FALSE(CheckHardwareDriver());
  std::vector<std::string> expected = {"HARDWARE DRIVER NOT LOADED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!",
                                       "Attempting to install HARDWARE DRIVER..........", kInstallFailed};
  EXPECT_EQ(expected, log.Texts());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\sondrik drv fails\\DriverTools\\ran.txt"));
}

}  // namespace

// The sniffer's window in process: caption, first show, a scan shown in the
// memo with the chime, a failed scan, and the log viewer started from a
// folder whose name has blanks, ended by the next start and by the close.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "FakeSinks.h"
#include "GoldenReport.h"
#include "LogStart.h"
#include "SondrikMainForm.h"

namespace {

// The tone pair the chime sounds first. Its presence among FakeSinks::tones tells whether a scan
// chimed.
const std::pair<DWORD, DWORD> kChimeFirstTone = {880, 100};

std::string CurrentFolder() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// The test executable's folder, which is its path up to the last backslash: "C:\t\a.exe" gives
// "C:\t".
std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of('\\'));
}

bool HasTone(const std::pair<DWORD, DWORD>& tone) {
  for (const auto& t : FakeSinks::tones)
    if (t == tone) return true;
  return false;
}

struct WindowSearch {
  DWORD processId;
  HWND found;
};

// EnumWindows callback: windows of other processes and hidden windows are passed over. Returning
// FALSE stops the enumeration at the first visible window of the process.
BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WaitForWindowOf(DWORD processId) {
  // Polls up to 300 times, 100 ms apart, about 30 s in all, since a freshly started process may
  // not have made its window yet. Returns nullptr when none appears.
  for (int i = 0; i < 300; ++i) {
    WindowSearch search = {processId, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(100);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  // Both messages time out after 10 s and abort on a hung window, so a stuck viewer cannot block
  // the test. If the length query fails, the text stays empty.
  SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length);
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 10000,
                      &got);
  text.resize(got);
  return text;
}

// A start folder of its own for the form (its log lies there), with the
// current directory and StartDirectory put back afterwards.
class SondrikForm : public ::testing::Test {
 protected:
  void Open(const std::string& folder, const char* bus) {
    // saved_ must be taken before SetBus, which resolves the bus against it. The old log is
    // deleted so that Log() reads only this run's entries.
    saved_ = CurrentFolder();
    std::strcpy(savedStart_, StartDirectory);
    folder_ = folder;
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\Sondrik.Log").c_str());
    SetCurrentDirectoryA(folder.c_str());
    SetBus(bus);
    FakeSinks::Install();
    form_ = new TMainForm(false);
  }
  void SetBus(const char* bus) {
    // Without a bus, the variable names a file that is not there, so the driver cannot be opened.
    if (!bus) {
      SetEnvironmentVariableA("TQ_SIMULATED_BUS", (folder_ + "\\no bus here.ini").c_str());
      return;
    }
    char full[MAX_PATH] = {};
    // A named bus is resolved against the folder the test started in, not the form's folder that
    // is now current.
    GetFullPathNameA((saved_ + "\\" + bus).c_str(), MAX_PATH, full, nullptr);
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", full);
  }
  void TearDown() override {
    delete form_;
    FakeSinks::Uninstall();
    std::set_terminate(nullptr);
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
    // A test that fails before Open leaves saved_ empty, and in that case the current directory
    // was never changed.
    if (!saved_.empty()) SetCurrentDirectoryA(saved_.c_str());
    std::strcpy(StartDirectory, savedStart_);
  }
  std::string Log() const { return ReadWholeFileText(folder_ + "\\Sondrik.Log"); }

  TMainForm* form_ = nullptr;
  std::string folder_, saved_;
  char savedStart_[260] = "";
};

TEST_F(SondrikForm, CaptionAndFirstShow) {
  Open("C:\\sondrik form", "default-bus.ini");
  EXPECT_TRUE(std::regex_match(form_->Caption().str(),
                               std::regex(R"(Quorvane PCI Sniffer    Ver 1\.1   \d{3}:\d{2}:\d{2}:\d{2}\.\d{6})")))
      << form_->Caption().str();
  EXPECT_FALSE(form_->Shown());
  form_->FirstShow();
  EXPECT_TRUE(form_->Shown());
  // FirstShow puts this hint in the memo, and Shown stays false until it has run.
  EXPECT_EQ("\r\n            Press the 'Sniff The PCI Bus' button.\r\n", form_->MemoSnif->Text().str());
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("WINDRIVER Version 10.20"));
  EXPECT_NE(std::string::npos, log.find("SETTING PRIORITY OF APPLICATION TO HIGH"));
}

TEST_F(SondrikForm, AScanShowsTheReportLogsItAndChimes) {
  Open("C:\\sondrik form", "default-bus.ini");
  form_->FirstShow();
  // The first show's tones are dropped, so only the scan's tones are checked.
  FakeSinks::tones.clear();
  form_->ButtonSniff->Click();
  std::string shown = MaskDirectAddresses(form_->MemoSnif->Text().str());
  // The memo shows the golden report with bare LF as CR LF and one more line break, compared after
  // the direct addresses are masked.
  EXPECT_TRUE(AsMemoText(ReadGolden("default-bus")) == shown) << shown.substr(0, 400);
  EXPECT_TRUE(HasTone(kChimeFirstTone));
  EXPECT_NE(std::string::npos, Log().find("                  End of PCI Sniff Report "));
}

// Without the driver the memo says so, the log keeps the one report of the
// scan before, and the error tones sound instead of the chime.
TEST_F(SondrikForm, AFailedScanShowsTheFailureNotTheLastReport) {
  Open("C:\\sondrik form", "default-bus.ini");
  form_->FirstShow();
  form_->ButtonSniff->Click();
  SetBus(nullptr);
  FakeSinks::tones.clear();
  form_->ButtonSniff->Click();
  EXPECT_EQ("Could not get a WinDrvr Handle\r\n  Cant open windriver to get a handle, probably not registered\r\n",
            form_->MemoSnif->Text().str());
  EXPECT_FALSE(HasTone(kChimeFirstTone));
  EXPECT_FALSE(FakeSinks::tones.empty());
  std::string log = Log();
  size_t first = log.find("PCI Sniff Results.");
  ASSERT_NE(std::string::npos, first);
  // Searching from one past the first hit finds only a second report, which the failed scan must
  // not write.
  EXPECT_EQ(std::string::npos, log.find("PCI Sniff Results.", first + 1));
  EXPECT_NE(std::string::npos, log.find("Could not get a WinDrvr Handle"));
}

TEST_F(SondrikForm, TheViewerShowsTheLogFromAFolderWithBlanks) {
  const std::string folder = "C:\\sondrik viewer with blanks";
  CreateDirectoryA(folder.c_str(), nullptr);
  // The viewer is placed in the folder the form starts from. If the copy fails, the test stops
  // before Open and TearDown leaves the current directory alone.
  ASSERT_TRUE(CopyFileA((ModuleFolder() + "\\Lorvane.exe").c_str(), (folder + "\\Lorvane.exe").c_str(), FALSE));
  Open(folder, "default-bus.ini");
  form_->MenuViewErrorLog->Click();
  HANDLE first = form_->Viewer().process;
  ASSERT_NE(nullptr, first);
  DWORD firstId = GetProcessId(first);
  // The test keeps a handle of its own, so the end of this viewer can be waited for independently
  // of the form's handle.
  HANDLE firstWatch = OpenProcess(SYNCHRONIZE, FALSE, firstId);
  HWND window = WaitForWindowOf(firstId);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ("VIEW LOG FILE : Sondrik", TextOf(window));
  HWND memo = FindWindowExA(window, nullptr, "Edit", nullptr);
  ASSERT_NE(nullptr, memo);
  EXPECT_NE(std::string::npos, TextOf(memo).find("PROGRAM START"));

  // The next start ends the viewer before.
  form_->MenuViewErrorLog->Click();
  // The second click must end the first viewer within 10 s.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(firstWatch, 10000));
  CloseHandle(firstWatch);
  HANDLE second = form_->Viewer().process;
  ASSERT_NE(nullptr, second);
  HANDLE secondWatch = OpenProcess(SYNCHRONIZE, FALSE, GetProcessId(second));
  ASSERT_NE(nullptr, WaitForWindowOf(GetProcessId(second)));

  // Closing the sniffer ends the viewer.
  form_->CloseSniffer();
  // Closing clears the viewer's handle and ends the second viewer within 10 s.
  EXPECT_EQ(nullptr, form_->Viewer().process);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(secondWatch, 10000));
  CloseHandle(secondWatch);
}

TEST_F(SondrikForm, AViewerThatCannotBeFoundIsLogged) {
  Open("C:\\sondrik no viewer", "default-bus.ini");
  // The form then looks in a fixed debug path, which is missing too, and logs both failed lookups.
  // No viewer process is started.
  DeleteFileA("C:\\sondrik no viewer\\Lorvane.exe");
  form_->MenuViewErrorLog->Click();
  EXPECT_EQ(nullptr, form_->Viewer().process);
  std::string log = Log();
  EXPECT_NE(std::string::npos,
            log.find("Could Not Find Lorvane.exe.  Looking in Debug Directory.  BUILD ERROR FOR INSTALL."));
  EXPECT_NE(std::string::npos,
            log.find("Could Not Find Debug  F:\\QenLibs\\CommonAppExes\\Lorvane\\Lorvane.exe.  Cannot View Log Files"));
}

}  // namespace

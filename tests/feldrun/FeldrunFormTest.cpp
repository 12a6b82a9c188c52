// The installer's window in process, with the batch runs and the driver
// folder behind seams: first start, the change mark of a click, a run that
// stamps its labels, and a failed run shown on the window's top strip.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "FakeSinks.h"
#include "FeldrunMainForm.h"
#include "LogStart.h"

namespace {

DWORD g_exitCode = 0;
std::string g_driverFolder;
int g_runs = 0;

bool g_clickDuringRun = false;

bool FakeRun(const std::string&, const std::string&, DWORD* exitCode) {
  ++g_runs;
  if (g_clickDuringRun && MainForm) MainForm->ButtonRunDriverLoads->Click();
  *exitCode = g_exitCode;
  return true;
}

std::string FakeDriverFolder() { return g_driverFolder; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class FeldrunForm : public ::testing::Test {
 protected:
  void SetUp() override {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    saved_ = current;
    std::strcpy(savedStart_, StartDirectory);
    folder_ = "C:\\feldrun form";
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "\\InstallFiles").c_str(), nullptr);
    CreateDirectoryA((folder_ + "\\drivers").c_str(), nullptr);
    DeleteFileA((folder_ + "\\FeldrunConfig.cfg").c_str());
    for (const BatEntryNames& entry : kBatEntryNames) {
      WriteText(folder_ + "\\InstallFiles\\" + entry.batchFile, "@echo off\r\n");
    }
    for (const char* name : kDriverFileNames) WriteText(folder_ + "\\InstallFiles\\" + name, name);
    g_driverFolder = folder_ + "\\drivers\\";
    g_exitCode = 0;
    g_runs = 0;
    g_clickDuringRun = false;
    TheInstallerSeams.runBatch = FakeRun;
    TheInstallerSeams.driverFolder = FakeDriverFolder;
    SetCurrentDirectoryA(folder_.c_str());
    FakeSinks::Install();
    form_ = new TMainForm(false);
  }
  void TearDown() override {
    delete form_;
    FakeSinks::Uninstall();
    TheInstallerSeams = SystemInstallerSeams();
    std::set_terminate(nullptr);
    SetCurrentDirectoryA(saved_.c_str());
    std::strcpy(StartDirectory, savedStart_);
  }

  TMainForm* form_ = nullptr;
  std::string folder_, saved_;
  char savedStart_[260] = "";
};

TEST_F(FeldrunForm, AFirstStart) {
  EXPECT_EQ(900, form_->Left());
  EXPECT_EQ(200, form_->Top());
  const std::regex caption(R"(Quorvane 7-64 Driver Install Application  Ver 1\.0 \d{3}:\d{2}:\d{2}:\d{2}\.\d{3})");
  EXPECT_TRUE(std::regex_match(form_->Caption().str(), caption))
      << form_->Caption().str();
  for (int i = 0; i < kBatEntries; ++i) {
    EXPECT_EQ(kBatEntryNames[i].caption, form_->CheckBoxes[i]->Caption().str());
    EXPECT_EQ(i < 2, form_->CheckBoxes[i]->Checked()) << i;
    EXPECT_EQ("Never", form_->RunLabels[i]->Caption().str()) << i;
  }
  EXPECT_FALSE(form_->PanelRunningBat->Visible());
  EXPECT_FALSE(form_->PanelMessage->Visible());
}

// A stored place off the desktop (a monitor unplugged since, a hand edit):
// the window comes onto the work area, and the close stores where it is.
TEST_F(FeldrunForm, AStoredPlaceOffTheDesktopComesOnScreen) {
  delete form_;
  form_ = nullptr;
  const std::string config = folder_ + "\\FeldrunConfig.cfg";
  WriteText(config, "[Main Area]\r\nMainScreenPosX=-32768\r\nMainScreenPosY=32767\r\n");
  form_ = new TMainForm(false);
  RECT work = {}, window = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(form_->Handle(), &window);
  EXPECT_GE(window.left, work.left);
  EXPECT_LE(window.bottom, work.bottom);
  delete form_;
  form_ = nullptr;
  EXPECT_EQ(window.left, static_cast<LONG>(GetPrivateProfileIntA("Main Area", "MainScreenPosX", -1, config.c_str())));
  EXPECT_EQ(window.top, static_cast<LONG>(GetPrivateProfileIntA("Main Area", "MainScreenPosY", -1, config.c_str())));
}

TEST_F(FeldrunForm, AClickMarksTheChangeAndARunClearsIt) {
  form_->CheckBoxes[4]->SetChecked(true);
  EXPECT_FALSE(form_->Changed());  // set from code: no click
  form_->CheckBoxes[4]->Click();
  EXPECT_TRUE(form_->Changed());
  EXPECT_EQ('*', form_->Caption()[1]);
  EXPECT_TRUE(BatTable[4].Checked);
  FakeSinks::tones.clear();
  form_->ButtonRunDriverLoads->Click();
  EXPECT_EQ(3, g_runs);
  EXPECT_FALSE(form_->Changed());
  EXPECT_NE('*', form_->Caption()[1]);
  for (int i : {0, 1, 4}) {
    EXPECT_FALSE(form_->CheckBoxes[i]->Checked()) << i;
    EXPECT_TRUE(std::regex_match(form_->RunLabels[i]->Caption().str(),
                                 std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3})")))
        << form_->RunLabels[i]->Caption().str();
  }
  EXPECT_EQ("Never", form_->RunLabels[2]->Caption().str());
  EXPECT_TRUE(form_->PanelMessage->Visible());
  EXPECT_EQ("Reboot to complete the task.", form_->PanelMessage->Caption().str());
  EXPECT_FALSE(form_->PanelRunningBat->Visible());
  const std::pair<DWORD, DWORD> chime = {880, 100};
  ASSERT_FALSE(FakeSinks::tones.empty());
  EXPECT_EQ(chime, FakeSinks::tones[0]);
  // The run is in the settings file at once.
  std::ifstream file(folder_ + "\\FeldrunConfig.cfg");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("HasRun=YES"));
}

TEST_F(FeldrunForm, AFailedRunIsShownOnTheWindowWithoutABox) {
  g_exitCode = 1;
  DeleteFileA((folder_ + "\\InstallFiles\\windrvr6.sys").c_str());
  form_->ButtonRunDriverLoads->Click();
  EXPECT_TRUE(FakeSinks::boxes.empty());
  EXPECT_TRUE(form_->PanelMessage->Visible());
  EXPECT_EQ("Failed: windrvr6.sys not copied, WinDriverLoad.Bat failed, ... (see the log)",
            form_->PanelMessage->Caption().str());
  EXPECT_TRUE(form_->CheckBoxes[0]->Checked());
  EXPECT_EQ("Never", form_->RunLabels[0]->Caption().str());
  // A later click's refresh hides the strip again.
  form_->CheckBoxes[3]->Click();
  EXPECT_FALSE(form_->PanelMessage->Visible());
}

// The message pass before each batch file may deliver a second click or a
// close: the click is ignored, the close waits for the end of the run.
TEST_F(FeldrunForm, AClickOrACloseDuringARunWaitsForItsEnd) {
  g_clickDuringRun = true;
  PostMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  form_->ButtonRunDriverLoads->Click();
  EXPECT_EQ(2, g_runs);
  EXPECT_TRUE(BatTable[0].HasRun);
  EXPECT_TRUE(BatTable[1].HasRun);
  EXPECT_TRUE(ShuttingDown) << "the close was not carried out after the run";
}

}  // namespace

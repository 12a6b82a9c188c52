#include "ProgramTestSupport.h"

#include <commdlg.h>

#include <cstring>

#include "FileHelpers.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"

std::vector<SeenBox> ProgramFakes::boxes;
std::deque<int> ProgramFakes::boxAnswers;
int ProgramFakes::tones = 0;
std::deque<std::string> ProgramFakes::dialogAnswers;
std::vector<std::string> ProgramFakes::dialogTitles;

namespace {
FileDialogFunction savedDialog = nullptr;

// Answers come off the queue in order, with IDOK once it is empty; a null text or caption is
// recorded as empty.
int WINAPI AnswerBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  ProgramFakes::boxes.push_back({text ? text : "", caption ? caption : "", type});
  if (ProgramFakes::boxAnswers.empty()) return IDOK;
  int answer = ProgramFakes::boxAnswers.front();
  ProgramFakes::boxAnswers.pop_front();
  return answer;
}

BOOL WINAPI CountTone(DWORD, DWORD) {
  ++ProgramFakes::tones;
  return TRUE;
}

// Returns false (Cancel) when nothing is queued, when the answer is empty, or when it would not
// fit with its terminator: with nMaxFile 10, at most 9 characters are accepted.
bool AnswerDialog(bool, OPENFILENAMEA& request) {
  ProgramFakes::dialogTitles.push_back(request.lpstrTitle ? request.lpstrTitle : "");
  if (ProgramFakes::dialogAnswers.empty()) return false;
  std::string answer = ProgramFakes::dialogAnswers.front();
  ProgramFakes::dialogAnswers.pop_front();
  if (answer.empty() || answer.size() >= request.nMaxFile) return false;
  std::memcpy(request.lpstrFile, answer.c_str(), answer.size() + 1);
  return true;
}
}  // namespace

void ProgramFakes::Install() {
  boxes.clear();
  boxAnswers.clear();
  tones = 0;
  dialogAnswers.clear();
  dialogTitles.clear();
  ShowMessageBox = AnswerBox;
  BeepSink = CountTone;
  // The current dialog is saved only when it is not already the fake, so a second Install does not
  // lose the real dialog.
  if (RunFileDialog != AnswerDialog) savedDialog = RunFileDialog;
  RunFileDialog = AnswerDialog;
}

void ProgramFakes::Uninstall() {
  ShowMessageBox = MessageBoxA;
  BeepSink = ::Beep;
  if (savedDialog) RunFileDialog = savedDialog;
}

/*
 * Replaces the message-box and beep seams with recorders. Install empties both records and points
 * ShowMessageBox and BeepSink at functions that append each box or tone to FakeSinks' vectors,
 * with every box answering IDOK. Uninstall points them back at MessageBoxA and ::Beep.
 */
#include "FakeSinks.h"

#include <mutex>

#include "MessageBoxSeam.h"
#include "Speaker.h"

std::vector<ShownBox> FakeSinks::boxes;
std::vector<std::pair<DWORD, DWORD>> FakeSinks::tones;

namespace {
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  FakeSinks::boxes.push_back({text ? text : "", caption ? caption : "", type});
  return IDOK;
}
std::mutex toneLock;  // tones may come from several threads
BOOL WINAPI RecordTone(DWORD frequency, DWORD ms) {
  std::lock_guard<std::mutex> hold(toneLock);
  FakeSinks::tones.push_back({frequency, ms});
  return TRUE;
}
}  // namespace

void FakeSinks::Install() {
  boxes.clear();
  tones.clear();
  ShowMessageBox = RecordBox;
  BeepSink = RecordTone;
}

void FakeSinks::Uninstall() {
  ShowMessageBox = MessageBoxA;
  BeepSink = ::Beep;
}

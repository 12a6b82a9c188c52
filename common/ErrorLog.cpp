#include "ErrorLog.h"

#include <cstdio>
#include <cstring>

#include "Conversions.h"
#include "FileHelpers.h"
#include "LogStart.h"
#include "TimeOfYear.h"

namespace {

const char* const ReinitNote = "  >>>> HAD TO REINIT ErrorLog TIMER";
const char* const CpuTimeNote = "  >>>> HAD TO USE THE CPU TIME";

UniqueHandle CreateLogFile(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// Empties the file, then keeps a handle that may only append: every write
// lands at the real end of the file in one step, also after another program
// emptied it (the log viewer's Erase) or while another process appends.
UniqueHandle CreateLogFileForAppending(const char* name) {
  if (!CreateLogFile(name)) return UniqueHandle();
  HANDLE file = CreateFileA(name, GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

bool CopyBounded(char* out, size_t size, const char* text) {
  if (!text) text = "";
  size_t length = std::strlen(text);
  if (length >= size) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

// The log mutex is private to one process, and an append through the
// handle is not one step everywhere (Wine), so a second process writing the
// same log (two log viewers in one folder) could cut into a line. A byte
// lock far beyond any real data serializes the appends of all processes;
// it is held for one write only, and after 100 ms the line is written anyway.
OVERLAPPED AppendLockRegion() {
  OVERLAPPED region = {};
  region.Offset = 0xFFFFFFFE;
  region.OffsetHigh = 0x7FFFFFFF;
  return region;
}

bool LockAppendRegion(HANDLE file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    OVERLAPPED region = AppendLockRegion();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region)) return true;
    Sleep(1);
  }
  return false;
}

void UnlockAppendRegion(HANDLE file) {
  OVERLAPPED region = AppendLockRegion();
  UnlockFileEx(file, 0, 1, 0, &region);
}

}  // namespace

qenerrorlog::qenerrorlog(const char* name, LogLineObserver lineObserver) {
  Ctimerclass* firstClock = new Ctimerclass();
  firstClock->ResetTimeBase();
  clock.store(firstClock);
  flushEveryWrite = false;
  // A name too long for the field is outside the design; it is cut, not overrun.
  const char* given = name ? name : "ErrorLog.Log";
  std::strncpy(fileName, given, sizeof fileName - 1);
  fileName[sizeof fileName - 1] = '\0';

  std::string mutexName = "ERRORLOGGING_" + GetStdFileBaseName(fileName) +
                          DoubleToFixedString(static_cast<double>(GetCurrentProcessId()), 12, 0);
  mutex.Reset(CreateMutexA(nullptr, FALSE, mutexName.c_str()));
  if (mutex) ReleaseMutex(mutex.Get());

  CreateLogFile(fileName);  // empties the file; the handle closes at once

  observer = lineObserver;
  hasObserver = lineObserver != nullptr;
}

qenerrorlog::~qenerrorlog() {
  CloseFile();
  delete clock.exchange(nullptr);
  for (Ctimerclass* old : retiredClocks_) delete old;
}

bool qenerrorlog::Lock() {
  if (!mutex) return false;
  // An abandoned mutex (a writer thread died holding it) is ours all the same.
  DWORD result = WaitForSingleObject(mutex.Get(), 100);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void qenerrorlog::Unlock() {
  if (mutex) ReleaseMutex(mutex.Get());
}

void qenerrorlog::CloseFile() {
  file.Reset();
}

double qenerrorlog::GetTime() {
  Ctimerclass* current = clock.load();
  return current ? current->GetTime() : -1.0;
}

void qenerrorlog::Write(std::string text, int code) {
  if (!Lock()) return;
  if (!file) {
    file = CreateLogFileForAppending(fileName);
    if (!file) {
      Unlock();
      return;
    }
  }
  char observed[LineBufferSize];
  try {
    Ctimerclass* current = clock.load();
    double t = current->GetTime();
    const char* notes[2] = {"", ""};
    if (t > MaxYearSeconds) {
      current->ResetTimeBase();
      t = current->GetTime();
      notes[0] = ReinitNote;
    }
    if (!(t >= 0.000001)) {
      // The old clock may be in use by GetLogTime on another thread: keep it
      // alive and read from a new one.
      Ctimerclass* fresh = new Ctimerclass();
      fresh->ResetTimeBase();
      retiredClocks_.push_back(clock.exchange(fresh));
      t = fresh->GetTime();
      notes[1] = CpuTimeNote;
    }
    int day, hours, minutes;
    double seconds;
    SplitSeconds(t, day, hours, minutes, seconds);

    // Code, time stamp, text (cut to what fits), notes, CR LF.
    int head = std::snprintf(lineBuffer, LineBufferSize, "%06d  %03d:%02d:%02d:%09.6f  ", code, day, hours,
                             minutes, seconds);
    if (head < 0) head = 0;
    size_t used = static_cast<size_t>(head);
    size_t noteLength = std::strlen(notes[0]) + std::strlen(notes[1]);
    size_t room = LineBufferSize - 1 - used - noteLength - 2;
    size_t textLength = text.size() < room ? text.size() : room;
    std::memcpy(lineBuffer + used, text.data(), textLength);
    used += textLength;
    for (const char* note : notes) {
      std::memcpy(lineBuffer + used, note, std::strlen(note));
      used += std::strlen(note);
    }
    lineBuffer[used++] = '\r';
    lineBuffer[used++] = '\n';
    lineBuffer[used] = '\0';

    DWORD written = 0;
    bool appendLocked = LockAppendRegion(file.Get());
    WriteFile(file.Get(), lineBuffer, static_cast<DWORD>(used), &written, nullptr);
    if (appendLocked) UnlockAppendRegion(file.Get());
    if (flushEveryWrite) FlushFileBuffers(file.Get());
  } catch (...) {
    // The line is abandoned; the mutex is released and the observer called
    // (with the buffer as it stands) all the same.
  }
  // The buffer belongs to the mutex's holder: the observer gets a copy.
  if (hasObserver) std::memcpy(observed, lineBuffer, LineBufferSize);
  Unlock();
  if (hasObserver && observer) observer(observed);
}

bool MakeLogFileName(const char* name, const char* folder, const char* defaultName, char out[260]) {
  out[0] = '\0';
  if (!name && !folder && !defaultName) return false;
  if (!defaultName) defaultName = "LogFile";
  if (!folder) folder = "";
  std::string path;
  if (folder[0] != '\0' && DoesDirExist((std::string(StartDirectory) + folder).c_str())) {
    path = std::string(StartDirectory) + folder + (name ? name : "") + ".Log";
  } else {
    path = std::string(defaultName) + ".Log";
  }
  return CopyBounded(out, 260, path.c_str());
}

bool MakeFolderLogFileName(const char* name, const char* folder, char out[260]) {
  out[0] = '\0';
  if (!name) return false;
  std::string path = StartDirectory;
  if (folder && DoesDirExist((path + folder).c_str())) {
    path += folder;
  } else {
    path += "\\";
  }
  path += std::string(name) + ".Log";
  return CopyBounded(out, 260, path.c_str());
}

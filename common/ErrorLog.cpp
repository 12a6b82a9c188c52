#include "ErrorLog.h"

#include <cstdio>
#include <cstring>

#include "Conversions.h"
#include "FileHelpers.h"
#include "LogLineHead.h"
#include "LogStart.h"
#include "TimeOfYear.h"

namespace {

const char* const ReinitNote = "  >>>> HAD TO REINIT ErrorLog TIMER";
const char* const CpuTimeNote = "  >>>> HAD TO USE THE CPU TIME";

HANDLE CreateLogFile(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// Empties the file, then keeps a handle that may only append: every write
// lands at the real end of the file in one step, also after another program
// emptied it (the log viewer's Erase) or while another process appends.
HANDLE CreateLogFileForAppending(const char* name) {
  HANDLE created = CreateLogFile(name);
  if (!created) return nullptr;
  CloseHandle(created);
  HANDLE file = CreateFileA(name, GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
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
// same file (two log viewers in one folder) could cut into a line. A mutex
// named after the file's identity (volume and file index, the same whatever
// path a process used) serializes the lines of all processes. It is taken in
// the same wait as the log mutex, which saves one kernel call per line.
HANDLE CreateAppendGuard(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION identity;
  if (!GetFileInformationByHandle(file, &identity)) return nullptr;
  char name[64];
  std::snprintf(name, sizeof name, "TQLOG_APPEND_GUARD_%08lX_%08lX%08lX",
                static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                static_cast<unsigned long>(identity.nFileIndexHigh),
                static_cast<unsigned long>(identity.nFileIndexLow));
  return CreateMutexA(nullptr, FALSE, name);
}

bool Obtained(DWORD result, DWORD objects) {
  return result < WAIT_OBJECT_0 + objects || (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + objects);
}

// The guard alone: 100 tries of 1 ms. Counted in tries rather than one
// time-out, so that on a machine too busy to let the holder finish its line
// the wait stretches with the load instead of giving up on time.
bool WaitForAppendGuard(HANDLE guard) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Obtained(WaitForSingleObject(guard, 1), 1)) return true;
  }
  return false;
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
  mutex = CreateMutexA(nullptr, FALSE, mutexName.c_str());
  if (mutex) ReleaseMutex(mutex);

  HANDLE created = CreateLogFile(fileName);
  if (created) CloseHandle(created);

  observer = lineObserver;
  hasObserver = lineObserver != nullptr;
}

qenerrorlog::~qenerrorlog() {
  CloseFile();
  delete clock.exchange(nullptr);
  for (Ctimerclass* old : retiredClocks_) delete old;
  if (mutex) CloseHandle(mutex);
}

bool qenerrorlog::Lock() {
  if (!mutex) return false;
  // An abandoned mutex (a writer thread died holding it) is ours all the same.
  DWORD result = WaitForSingleObject(mutex, 100);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void qenerrorlog::Unlock() {
  if (mutex) ReleaseMutex(mutex);
}

void qenerrorlog::CloseFile() {
  if (file) {
    CloseHandle(file);
    file = nullptr;
  }
  if (appendGuard_) {
    CloseHandle(appendGuard_);
    appendGuard_ = nullptr;
  }
}

// The log mutex, and with it the append guard while the file is open: both in
// one wait. When they are not free together within the mutex's 100 ms, the
// mutex alone is tried once more at once (still held elsewhere: the line is
// dropped), then the guard alone; a line whose guard never comes free is
// written unguarded rather than lost. On the first line the file is opened
// here and its guard taken after the mutex.
bool qenerrorlog::LockForLine(bool& guarded, DWORD& unwritable) {
  guarded = false;
  if (!mutex) return false;
  if (file && appendGuard_) {
    HANDLE both[2] = {mutex, appendGuard_};
    if (Obtained(WaitForMultipleObjects(2, both, TRUE, 100), 2)) {
      guarded = true;
      return true;
    }
    if (!Obtained(WaitForSingleObject(mutex, 0), 1)) return false;
  } else {
    if (!Lock()) return false;
    if (!file) {
      file = CreateLogFileForAppending(fileName);
      if (!file) {
        unwritable = FirstFailure(GetLastError());
        Unlock();
        return false;
      }
      appendGuard_ = CreateAppendGuard(file);
    }
    if (!appendGuard_) return true;
  }
  guarded = WaitForAppendGuard(appendGuard_);
  return true;
}

double qenerrorlog::GetTime() {
  Ctimerclass* current = clock.load();
  return current ? current->GetTime() : -1.0;
}

DWORD qenerrorlog::FirstFailure(DWORD error) {
  if (failureNoted_) return 0;
  failureNoted_ = true;
  return error ? error : ERROR_WRITE_FAULT;
}

void qenerrorlog::ReportUnwritable(DWORD error) {
  if (error && unwritableReport) unwritableReport(fileName, error);
}

void qenerrorlog::Write(std::string text, int code) {
  bool guarded;
  DWORD unwritable = 0;
  if (!LockForLine(guarded, unwritable)) {
    ReportUnwritable(unwritable);
    return;
  }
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
    size_t used = FormatLogLineHead(lineBuffer, code, day, hours, minutes, seconds);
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
    if (!WriteFile(file, lineBuffer, static_cast<DWORD>(used), &written, nullptr) || written != used)
      unwritable = FirstFailure(GetLastError());
    if (flushEveryWrite) FlushFileBuffers(file);
  } catch (...) {
    // The line is abandoned; the locks are released and the observer called
    // (with the buffer as it stands) all the same.
  }
  if (guarded) ReleaseMutex(appendGuard_);
  // The buffer belongs to the mutex's holder: the observer gets a copy.
  char observed[LineBufferSize];
  if (hasObserver) {
    size_t length = strnlen(lineBuffer, LineBufferSize - 1);
    std::memcpy(observed, lineBuffer, length);
    observed[length] = '\0';
  }
  Unlock();
  ReportUnwritable(unwritable);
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

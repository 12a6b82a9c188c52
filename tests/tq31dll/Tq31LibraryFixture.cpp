/*
 * Prepares a working folder of its own for each TQ31DLL.dll test. It writes the device sections
 * through a SimBusFile, with the first device given the frame-journal path, then makes the folder
 * current. Load binds the 13 exports and stops at the first missing one. JournalLines reads the
 * frame journal, while RegisterLines asks the bus object for its register journal.
 */
#include "Tq31LibraryFixture.h"

#include <fstream>
#include <sstream>

namespace {

std::string ExeFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/"));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename T>
bool Bind(HMODULE module, const char* name, T& out) {
  // Same conversion as in the TQ27 fixture; the result tells the caller whether the name resolved.
  out = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return out != nullptr;
}

}  // namespace

Tq31BusDevice Tq31Card(int slot, std::vector<std::string> knobs) {
  // The bridge is fixed at 9080 here; tests needing another bridge write the lines themselves.
  Tq31BusDevice lines = {"Kind=TQ31", "Bridge=9080", "Bus=2", "Slot=" + std::to_string(slot), "Function=0"};
  lines.insert(lines.end(), knobs.begin(), knobs.end());
  return lines;
}

Tq31LibraryFixture::Tq31LibraryFixture(const std::string& name, const std::vector<Tq31BusDevice>& devices) {
  folder_ = ExeFolder() + "\\tq31work\\" + name;
  CreateDirectoryA((ExeFolder() + "\\tq31work").c_str(), nullptr);
  CreateDirectoryA(folder_.c_str(), nullptr);
  CreateDirectoryA((folder_ + "\\SYSTEM").c_str(), nullptr);
  CreateDirectoryA((folder_ + "\\SYSTEM\\ERLOGS").c_str(), nullptr);
  // Old frame journal and log are removed so reads reflect only this run.
  DeleteFileA(JournalPath().c_str());
  DeleteFileA((folder_ + "\\SYSTEM\\ERLOGS\\TQ31DLL.Log").c_str());

  std::vector<std::string> sections;
  for (size_t i = 0; i < devices.size(); ++i) {
    std::string body;
    // Lines end in LF here, not CRLF.
    for (const std::string& line : devices[i]) body += line + "\n";
    // Only the first card keeps a frame journal: one card's frames, in order.
    if (i == 0) body += "FrameJournal=" + JournalPath() + "\n";
    sections.push_back(body);
  }
  // bus_ is owned by the fixture, and as a member it is destroyed only after the destructor body
  // has unloaded the library.
  bus_ = std::make_unique<SimBusFile>(SimBusFile::Text(sections, true));

  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  previousFolder_ = previous;
  SetCurrentDirectoryA(folder_.c_str());
}

Tq31LibraryFixture::~Tq31LibraryFixture() {
  Unload();
  SetCurrentDirectoryA(previousFolder_.c_str());
}

bool Tq31LibraryFixture::Load() {
  module_ = LoadLibraryA((ExeFolder() + "\\TQ31DLL.dll").c_str());
  if (!module_) return false;
  Tq31Exports& a = api;
  // && short-circuits: after the first missing name, later members are not bound and keep their
  // previous values, null on a first Load.
  return Bind(module_, "Tq31ApiOpen", a.Tq31ApiOpen) && Bind(module_, "Tq31ApiClose", a.Tq31ApiClose) &&
         Bind(module_, "Tq31ApiGetIrigStatus", a.Tq31ApiGetIrigStatus) &&
         Bind(module_, "Tq31ApiGetIrigNowtime", a.Tq31ApiGetIrigNowtime) &&
         Bind(module_, "Tq31ApiLoadIrigSetup", a.Tq31ApiLoadIrigSetup) &&
         Bind(module_, "ReadTq31LaFspEsnoStatus", a.ReadTq31LaFspEsnoStatus) &&
         Bind(module_, "ReadTq31VoltsStatus", a.ReadTq31VoltsStatus) &&
         Bind(module_, "ReadTq31CurrentSetupStatus", a.ReadTq31CurrentSetupStatus) &&
         Bind(module_, "ReadTq31RxBertStatus", a.ReadTq31RxBertStatus) &&
         Bind(module_, "ReadTq31ExtendedStatus", a.ReadTq31ExtendedStatus) &&
         Bind(module_, "ReadTq31GpioStatus", a.ReadTq31GpioStatus) &&
         Bind(module_, "SetTq31GpioSetup", a.SetTq31GpioSetup) && Bind(module_, "SetTq31Setup", a.SetTq31Setup);
}

void Tq31LibraryFixture::Unload() {
  // Nulling module_ makes repeated Unload calls harmless.
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

std::string Tq31LibraryFixture::LogText() const { return ReadFile(folder_ + "\\SYSTEM\\ERLOGS\\TQ31DLL.Log"); }

std::vector<std::string> Tq31LibraryFixture::JournalLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(JournalPath()));
  for (std::string line; std::getline(in, line);) {
    // Strips the CR that getline leaves on CRLF lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int Tq31LibraryFixture::Count(const std::string& text, const std::string& what) {
  int count = 0;
  // Matches are counted without overlap, since each search starts after the previous match.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// The bus object's register journal, separate from the frame journal that JournalLines reads.
std::vector<std::string> Tq31LibraryFixture::RegisterLines() const { return bus_->JournalLines(); }

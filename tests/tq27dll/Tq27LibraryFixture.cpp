/*
 * Gives each test a working folder of its own under the test executable's folder. It writes a
 * simulated-bus INI file there describing the given devices, points TQ_SIMULATED_BUS at that file
 * and makes the folder current. Load then loads TQ27DLL.dll and resolves its exports by name into
 * api. The destructor unloads the library, restores the previous current folder and clears the
 * variable, so construction and destruction bracket every Load and Unload. LogText and
 * JournalLines read back files under the folder, and Count tallies substrings in them.
 */
#include "Tq27LibraryFixture.h"

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened yields an empty string, since nothing is extracted from the
// unopened buffer.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename T>
void Bind(HMODULE module, const char* name, T& out, int& bound) {
  // The cast through void* converts the FARPROC to the member's own pointer type; a missing name
  // leaves the member null and bound unchanged.
  out = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (out) ++bound;
}

}  // namespace

std::string TestExeFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  // Keeps everything before the last separator of either kind, so "C:\bin\tests.exe" gives
  // "C:\bin".
  return folder.substr(0, folder.find_last_of("\\/"));
}

Tq27BusDevice Tq27Card(int slot, std::vector<std::string> knobs, int bridge) {
  // Bus and Function are fixed. Knobs follow the fixed lines, so Tq27Card(4, {"X=1"}) gives Kind,
  // Bridge=9080, Bus=2, Slot=4, Function=0, X=1.
  Tq27BusDevice lines = {"Kind=TQ27", "Bridge=" + std::to_string(bridge), "Bus=2",
                         "Slot=" + std::to_string(slot), "Function=0"};
  lines.insert(lines.end(), knobs.begin(), knobs.end());
  return lines;
}

Tq27LibraryFixture::Tq27LibraryFixture(const std::string& name, const std::vector<Tq27BusDevice>& devices,
                                       bool journal) {
  const std::string root = TestExeFolder() + "\\tq27work";
  folder_ = root + "\\" + name;
  // The return values are ignored, so a folder left by an earlier run is reused; only the old log
  // is deleted, so LogText sees this run alone.
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA(folder_.c_str(), nullptr);
  CreateDirectoryA((folder_ + "\\SYSTEM").c_str(), nullptr);
  CreateDirectoryA((folder_ + "\\SYSTEM\\ERLOGS").c_str(), nullptr);
  DeleteFileA((folder_ + "\\SYSTEM\\ERLOGS\\TQ27DLL.Log").c_str());

  std::ofstream bus(BusFile(), std::ios::trunc);
  // Sections are numbered from 1, so devices[0] becomes [Device1], and Devices= holds the count;
  // lines end in CRLF.
  bus << "[SimulatedBus]\r\nDevices=" << devices.size() << "\r\n";
  // JournalLines reads this file from the test folder.
  if (journal) bus << "Journal=journal.txt\r\n";
  for (size_t i = 0; i < devices.size(); ++i) {
    bus << "\r\n[Device" << i + 1 << "]\r\n";
    for (const std::string& line : devices[i]) bus << line << "\r\n";
  }
  // Closed before the variable is set and the library is loaded, so the whole file is on disk when
  // it is read.
  bus.close();
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", BusFile().c_str());

  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  previousFolder_ = previous;
  // The old folder is saved for the destructor; after the switch, relative paths used by the
  // process resolve inside the test folder.
  SetCurrentDirectoryA(folder_.c_str());
}

Tq27LibraryFixture::~Tq27LibraryFixture() {
  // Unload comes first, while the folder and the variable are still those of the test.
  Unload();
  SetCurrentDirectoryA(previousFolder_.c_str());
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
}

bool Tq27LibraryFixture::Load() {
  // Loaded from the executable's folder by full path; on failure module_ stays null and api keeps
  // its old contents.
  module_ = LoadLibraryA((TestExeFolder() + "\\TQ27DLL.dll").c_str());
  if (!module_) return false;
  Tq27Exports& a = api;
  HMODULE m = module_;
  // Reset so that a second Load counts afresh; only all 27 names resolved gives true.
  bound = 0;
  Bind(m, "Tq27ApiOpen", a.Open, bound);
  Bind(m, "Tq27ApiClose", a.Close, bound);
  Bind(m, "Tq27ApiGetIrigStatus", a.GetIrigStatus, bound);
  Bind(m, "Tq27ApiGetIrigNowtime", a.GetIrigNowtime, bound);
  Bind(m, "Tq27ApiLoadIrigSetup", a.LoadIrigSetup, bound);
  Bind(m, "Tq27ApiGetBitsyncStatus", a.GetBitsyncStatus, bound);
  Bind(m, "Tq27ApiGetBitsyncMaxInputSource", a.GetBitsyncMaxInputSource, bound);
  Bind(m, "Tq27ApiLoadBitsyncSetup", a.LoadBitsyncSetup, bound);
  Bind(m, "Tq27ApiGetBitsyncOptions", a.GetBitsyncOptions, bound);
  Bind(m, "Tq27ApiGetBitsyncFirmware", a.GetBitsyncFirmware, bound);
  Bind(m, "Tq27ApiGetBitsyncProgrammedBitRate", a.GetBitsyncProgrammedBitRate, bound);
  Bind(m, "Tq27ApiGetBitsyncProgrammedInputCode", a.GetBitsyncProgrammedInputCode, bound);
  Bind(m, "Tq27ApiGetBitsyncProgrammedOutputCode", a.GetBitsyncProgrammedOutputCode, bound);
  Bind(m, "Tq27ApiGetBitsyncProgrammedLoopBw", a.GetBitsyncProgrammedLoopBw, bound);
  Bind(m, "Tq27ApiGetBitSyncOperationalStatus", a.GetBitSyncOperationalStatus, bound);
  Bind(m, "Tq27ApiGetBIT", a.GetBIT, bound);
  Bind(m, "Tq27ApiGetLinkAnalysisBitCount", a.GetLinkAnalysisBitCount, bound);
  Bind(m, "Tq27ApiGetLinkAnalysisErrorCount", a.GetLinkAnalysisErrorCount, bound);
  Bind(m, "Tq27ApiGetLinkAnalysisOperationalStatus", a.GetLinkAnalysisOperationalStatus, bound);
  Bind(m, "Tq27ApiGetGetOffsetFrequency", a.GetGetOffsetFrequency, bound);
  Bind(m, "Tq27ApiGetSignalVoltage", a.GetSignalVoltage, bound);
  Bind(m, "Tq27ApiGetEstimatedEsNo", a.GetEstimatedEsNo, bound);
  Bind(m, "Tq27ApiSetBitsyncQuickReactMode", a.SetBitsyncQuickReactMode, bound);
  Bind(m, "Tq27ApiGetBsEnableFspOption", a.GetBsEnableFspOption, bound);
  Bind(m, "Tq27ApiEnableBsFspSigQualMode", a.EnableBsFspSigQualMode, bound);
  Bind(m, "Tq27ApiDisableBsFspSigQualMode", a.DisableBsFspSigQualMode, bound);
  Bind(m, "Tq27ApiGetBsFspCount", a.GetBsFspCount, bound);
  return bound == 27;
}

void Tq27LibraryFixture::Unload() {
  // module_ is nulled afterwards, so a second Unload, including the one in the destructor, does
  // nothing.
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

std::string Tq27LibraryFixture::LogText() const {
  return ReadWholeFile(folder_ + "\\SYSTEM\\ERLOGS\\TQ27DLL.Log");
}

std::vector<std::string> Tq27LibraryFixture::JournalLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadWholeFile(folder_ + "\\journal.txt"));
  for (std::string line; std::getline(in, line);) {
    // getline splits on LF only, so the CR of a CRLF line is dropped here; a final newline adds no
    // empty entry.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int Tq27LibraryFixture::Count(const std::string& text, const std::string& what) {
  int count = 0;
  // Each search resumes past the previous match, so overlapping matches are not counted: "aaaa"
  // holds "aa" twice.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

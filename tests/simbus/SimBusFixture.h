#pragma once
// For end-to-end tests against the simulated bus: writes a bus description
// file (a fresh name each time, so the bus is built anew) and points
// TQ_SIMULATED_BUS at it while the object lives. TqSimBus.dll must lie beside
// the module that uses the card access library (the bin folder).
//
//   SimBusFile bus(SimBusFile::Text({"Kind=TQ31\nBridge=9056\nSlot=4"}, true));
//   ... load the card library, run it ...
//   for (const std::string& line : bus.JournalLines()) ...
//
// The bus is built anew only when no device handle is open: close every card
// (unload the card library) before the next SimBusFile.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SimBusFile {
 public:
  // devices: the body of each [DeviceN] section (keys, one a line);
  // withJournal: adds Journal= naming a file beside the bus file.
  static std::string Text(const std::vector<std::string>& devices, bool withJournal = false,
                          const std::string& busKeys = "") {
    std::ostringstream text;
    text << "[SimulatedBus]\nDevices=" << devices.size() << "\n";
    if (withJournal) text << "Journal=" << kJournalMarker << "\n";
    text << busKeys;
    for (size_t i = 0; i < devices.size(); ++i) text << "\n[Device" << (i + 1) << "]\n" << devices[i] << "\n";
    return text.str();
  }

  explicit SimBusFile(const std::string& text) {
    static int counter = 0;
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    std::string stem = std::string(folder) + "tqsimbus-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++counter);
    path_ = stem + ".ini";
    journal_ = stem + "-journal.txt";
    std::string body = text;
    size_t marker = body.find(kJournalMarker);
    if (marker != std::string::npos) body.replace(marker, std::string(kJournalMarker).size(), journal_);
    std::ofstream(path_, std::ios::binary) << body;
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", path_.c_str());
  }

  ~SimBusFile() {
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
    DeleteFileA(path_.c_str());
    DeleteFileA(journal_.c_str());  // fails harmlessly while the bus still has it open
  }

  SimBusFile(const SimBusFile&) = delete;
  SimBusFile& operator=(const SimBusFile&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& JournalPath() const { return journal_; }

  // Every journal line so far: "D<device> <R|W> S<space> <offset, 4 hex> <value, 2 hex>".
  std::vector<std::string> JournalLines() const {
    std::vector<std::string> lines;
    std::ifstream in(journal_);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

 private:
  static constexpr const char* kJournalMarker = "@JOURNAL@";
  std::string path_;
  std::string journal_;
};

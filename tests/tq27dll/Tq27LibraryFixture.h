#pragma once
// Loads the real TQ27DLL.dll against a simulated bus written by the test, in
// a working folder of its own (the library's log lands under it), and binds
// the 27 exports by name.
#include <windows.h>

#include <string>
#include <vector>

#include "Tq27Api.h"

struct Tq27Exports {
  decltype(&Tq27ApiOpen) Open;
  decltype(&Tq27ApiClose) Close;
  decltype(&Tq27ApiGetIrigStatus) GetIrigStatus;
  decltype(&Tq27ApiGetIrigNowtime) GetIrigNowtime;
  decltype(&Tq27ApiLoadIrigSetup) LoadIrigSetup;
  decltype(&Tq27ApiGetBitsyncStatus) GetBitsyncStatus;
  decltype(&Tq27ApiGetBitsyncMaxInputSource) GetBitsyncMaxInputSource;
  decltype(&Tq27ApiLoadBitsyncSetup) LoadBitsyncSetup;
  decltype(&Tq27ApiGetBitsyncOptions) GetBitsyncOptions;
  decltype(&Tq27ApiGetBitsyncFirmware) GetBitsyncFirmware;
  decltype(&Tq27ApiGetBitsyncProgrammedBitRate) GetBitsyncProgrammedBitRate;
  decltype(&Tq27ApiGetBitsyncProgrammedInputCode) GetBitsyncProgrammedInputCode;
  decltype(&Tq27ApiGetBitsyncProgrammedOutputCode) GetBitsyncProgrammedOutputCode;
  decltype(&Tq27ApiGetBitsyncProgrammedLoopBw) GetBitsyncProgrammedLoopBw;
  decltype(&Tq27ApiGetBitSyncOperationalStatus) GetBitSyncOperationalStatus;
  decltype(&Tq27ApiGetBIT) GetBIT;
  decltype(&Tq27ApiGetLinkAnalysisBitCount) GetLinkAnalysisBitCount;
  decltype(&Tq27ApiGetLinkAnalysisErrorCount) GetLinkAnalysisErrorCount;
  decltype(&Tq27ApiGetLinkAnalysisOperationalStatus) GetLinkAnalysisOperationalStatus;
  decltype(&Tq27ApiGetGetOffsetFrequency) GetGetOffsetFrequency;
  decltype(&Tq27ApiGetSignalVoltage) GetSignalVoltage;
  decltype(&Tq27ApiGetEstimatedEsNo) GetEstimatedEsNo;
  decltype(&Tq27ApiSetBitsyncQuickReactMode) SetBitsyncQuickReactMode;
  decltype(&Tq27ApiGetBsEnableFspOption) GetBsEnableFspOption;
  decltype(&Tq27ApiEnableBsFspSigQualMode) EnableBsFspSigQualMode;
  decltype(&Tq27ApiDisableBsFspSigQualMode) DisableBsFspSigQualMode;
  decltype(&Tq27ApiGetBsFspCount) GetBsFspCount;
};

// One [DeviceN] section: its lines after the header.
using Tq27BusDevice = std::vector<std::string>;

// The device lines of one simulated TQ27 card.
Tq27BusDevice Tq27Card(int slot, std::vector<std::string> knobs = {}, int bridge = 9080);

class Tq27LibraryFixture {
 public:
  // With journal, every register access of the bus is written to
  // JournalLines() ("D<N> <R|W> S<space> <offset> <value>").
  Tq27LibraryFixture(const std::string& name, const std::vector<Tq27BusDevice>& devices,
                     bool journal = false);
  ~Tq27LibraryFixture();
  Tq27LibraryFixture(const Tq27LibraryFixture&) = delete;
  Tq27LibraryFixture& operator=(const Tq27LibraryFixture&) = delete;

  // Loads the library and binds every export; false when one is missing.
  bool Load();
  void Unload();
  std::string Folder() const { return folder_; }
  std::string BusFile() const { return folder_ + "\\bus.ini"; }
  // The library's log (complete after Unload).
  std::string LogText() const;
  static int Count(const std::string& text, const std::string& what);
  std::vector<std::string> JournalLines() const;

  Tq27Exports api = {};
  int bound = 0;

 private:
  std::string folder_;
  std::string previousFolder_;
  HMODULE module_ = nullptr;
};

std::string TestExeFolder();

#pragma once
// Loads the real TQ31DLL.dll against a simulated bus written by the test, in
// a fresh working folder of its own (the library's log lands under it), and
// binds the 13 exports by name.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "SimBusFixture.h"

#include "Tq31Api.h"

struct Tq31Exports {
  Tq31ApiOpenFn Tq31ApiOpen;
  Tq31ApiCloseFn Tq31ApiClose;
  Tq31ApiGetIrigStatusFn Tq31ApiGetIrigStatus;
  Tq31ApiGetIrigNowtimeFn Tq31ApiGetIrigNowtime;
  Tq31ApiLoadIrigSetupFn Tq31ApiLoadIrigSetup;
  ReadTq31LaFspEsnoStatusFn ReadTq31LaFspEsnoStatus;
  ReadTq31VoltsStatusFn ReadTq31VoltsStatus;
  ReadTq31CurrentSetupStatusFn ReadTq31CurrentSetupStatus;
  ReadTq31RxBertStatusFn ReadTq31RxBertStatus;
  ReadTq31ExtendedStatusFn ReadTq31ExtendedStatus;
  ReadTq31GpioStatusFn ReadTq31GpioStatus;
  SetTq31GpioSetupFn SetTq31GpioSetup;
  SetTq31SetupFn SetTq31Setup;
};

// One [DeviceN] section: its lines after the header.
using Tq31BusDevice = std::vector<std::string>;

class Tq31LibraryFixture {
 public:
  // Writes the bus file (pointed at by TQ_SIMULATED_BUS while the fixture
  // lives) and moves into a working folder named after the test.
  Tq31LibraryFixture(const std::string& name, const std::vector<Tq31BusDevice>& devices);
  ~Tq31LibraryFixture();
  Tq31LibraryFixture(const Tq31LibraryFixture&) = delete;
  Tq31LibraryFixture& operator=(const Tq31LibraryFixture&) = delete;

  // Loads the library and binds every export; false when one is missing.
  bool Load();
  void Unload();
  HMODULE Module() const { return module_; }
  std::string Folder() const { return folder_; }
  std::string JournalPath() const { return folder_ + "\\frames.txt"; }
  // The library's log (complete after Unload).
  std::string LogText() const;
  std::vector<std::string> JournalLines() const;
  // The bus's register journal: "D<device> <R|W> S<space> <offset> <value>".
  std::vector<std::string> RegisterLines() const;
  static int Count(const std::string& text, const std::string& what);

  Tq31Exports api = {};

 private:
  std::string folder_;
  std::string previousFolder_;
  std::unique_ptr<SimBusFile> bus_;
  HMODULE module_ = nullptr;
};

// The device lines of one simulated TQ31 card behind a PCI 9080 bridge.
Tq31BusDevice Tq31Card(int slot, std::vector<std::string> knobs = {});

#pragma once
// An in-process stand-in for TQ31DLL.dll's exports, and a binding that uses
// it: the binding is made as the program makes it (its library load fails in
// an empty start folder), then given these entries and opened.
#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "ProgTq31Class.h"
#include "ProgramTestSupport.h"
#include "Tq31Api.h"

struct FakeTq31Library {
  int count = 2;
  int present0[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int present1[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<std::string> calls;  // "ReadTq31VoltsStatus 0 0", ...
  bool setupFails = false;
  bool gpioReadFails = false;
  Tq31ChannelSetup lastSetup{};
  Tq31GpioSetup gpioState{};   // what ReadTq31GpioStatus answers
  Tq31GpioSetup lastGpioSent{};
  Tq31CurrentSetupStatus readBack{};
  Tq31LaFspEsnoStatus laFspEsno{};
  Tq31VoltsStatus volts{};
  int irigStatus = 0;
  double irigTime = 0;
  // Called at every bit synchronizer read (tests set busy flags from here).
  void (*onRead)(const std::string& call) = nullptr;

  int Count(const std::string& prefix) const;
  static FakeTq31Library* current;
};

// A binding on the fake library; CardBinding points to it while it lives.
class FakeBindingScope {
 public:
  explicit FakeBindingScope(FakeTq31Library& library);
  ~FakeBindingScope();
  progtq31class& Binding() { return *binding_; }

 private:
  ScratchFolder folder_{"fake_binding"};
  ProgramFakesScope fakes_;
  std::unique_ptr<progtq31class> binding_;
};

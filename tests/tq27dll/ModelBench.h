#pragma once
// Puts a TQ27 card model behind the card register port: every register
// access of the library reaches the model, sleeps are only counted, and the
// PC clock is a script that advances 50 ms per reading. Log lines are
// collected for the checks.
#include <string>
#include <vector>

#include "CardRegisterPort.h"
#include "PlxCard.h"
#include "tq27card/Tq27CardModel.h"

class ModelBench {
 public:
  explicit ModelBench(const Tq27ModelOptions& options = {}, const SimIrigOptions& irig = {});
  ~ModelBench();
  ModelBench(const ModelBench&) = delete;
  ModelBench& operator=(const ModelBench&) = delete;

  PlxCardHandle* Handle() { return &handle_; }
  // True when a collected log line contains text.
  bool Logged(const std::string& text) const;
  int CountLogged(const std::string& text) const;
  void ClearLog();

  Tq27CardModel model;
  unsigned long long sleptMs = 0;
  SYSTEMTIME clock{};  // the next PC clock reading
  bool spaceActive = true;

 private:
  PlxCardHandle handle_{};
  CardRegisterPort previous_;
};

// The lines of the module's log since it was started for the tests.
std::vector<std::string>& CollectedLogLines();

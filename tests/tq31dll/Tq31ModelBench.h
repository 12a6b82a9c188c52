#pragma once
// A TQ31 card model behind the card register port, with a clock that moves
// only when the code under test sleeps: exchanges run at full speed and their
// time-outs are exact.
#include <windows.h>

#include <string>
#include <vector>

#include "CardRegisterPort.h"
#include "ClockSeam.h"
#include "tq31card/Tq31CardModel.h"

struct PlxCardHandle;

class Tq31ModelBench {
 public:
  explicit Tq31ModelBench(const Tq31ModelOptions& options = Tq31ModelOptions());
  ~Tq31ModelBench();
  Tq31ModelBench(const Tq31ModelBench&) = delete;
  Tq31ModelBench& operator=(const Tq31ModelBench&) = delete;

  // Any non-null handle: the port ignores it and goes to the model.
  PlxCardHandle* Handle() { return reinterpret_cast<PlxCardHandle*>(&model); }
  double NowMs() const;
  // Lines the library logged since this bench was made.
  static std::vector<std::string>& LogLines();
  static bool Logged(const std::string& text);

  Tq31CardModel model;

 private:
  CardRegisterPort previousPort_;
  ClockSource previousClock_;
};

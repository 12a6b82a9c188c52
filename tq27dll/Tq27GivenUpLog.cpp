#include "Tq27GivenUpLog.h"

#include <algorithm>

#include "LogFrontEnds.h"

// A given-up bit synchronizer answers every later call the same way until
// the library is loaded again, and an operator program's poll asks several
// times a second: written each time, the same lines filled the log by about
// 20 MB a day per card. The first one says all there is to say.
void Tq27GivenUpLog::Write(const char* text, int code) {
  const std::pair<std::string, int> line(text, code);
  if (std::find(written_.begin(), written_.end(), line) != written_.end()) return;
  written_.push_back(line);
  LogInfoText(text, code, false);
}

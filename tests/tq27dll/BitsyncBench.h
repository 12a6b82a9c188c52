#pragma once
// A bit synchronizer object opened on a model bench.
#include "ModelBench.h"
#include "Tq27Bitsync.h"

struct OpenedBitsync {
  explicit OpenedBitsync(ModelBench& bench) {
    AnsiString text;
    opened = b.OpenBitsync(0, bench.Handle(), &text);
    error = text.str();
  }
  // Reads the configuration so that special status commands are allowed.
  bool Configure() {
    bool option20 = false, bert = false;
    int32_t version = 0, revision = 0;
    return b.GetBitsyncConfiguration(&option20, &bert, &version, &revision);
  }
  tq27bitsyncclass b;
  bool opened = false;
  std::string error;
};

#include "BitRateRange.h"

int GetBitRateRangeIndex(int bitRate) {
  // Lower bounds of ranges 1..6; range 0 runs from 50 up to the first.
  static const int lowerBounds[] = {400010, 800010, 1600100, 3200100, 5000100, 10001000};
  if (bitRate < 50 || bitRate > 25000000) return 0;
  int index = 0;
  for (int bound : lowerBounds) {
    if (bitRate >= bound) ++index;
  }
  return index;
}

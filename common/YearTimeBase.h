#pragma once
// Seconds of the year from a calendar base and the high-resolution counter:
// the local time of year when the base was taken plus the counter time since.
// The log's clock and the programs' time source both keep one.
struct YearTimeBase {
  double baseTime = 0;    // seconds of the year at the base
  double tickLength = 0;  // seconds per counter tick
  double baseCount = 0;   // counter value at the base

  void Reset();
  // Counter time since the base; 1.0 when the counter cannot be read.
  double ElapsedSeconds() const;
};

#pragma once
// The bit-rate range of a bit rate (0..6), used to limit the loop bandwidth
// by both operator programs.
int GetBitRateRangeIndex(int bitRate);

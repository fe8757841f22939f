// The recalculation of a tank table's frequency column for a new sensor's empty and full
// frequencies: the old curve is moved and stretched onto the new sensor's line.
#pragma once

#include <cstdint>
#include <vector>

#include "tank/table.h"

namespace lot5 {

enum class TRecalcOutcome {
  Done,
  NoSlope,     // first and last rows share their level code or frequency, or fewer than 2 rows
  OffTheLine,  // the last new frequency lies more than 2 away from the new sensor's line
  OutOfRange,  // a result does not fit a 32-bit integer
};

struct TRecalculation {
  TRecalcOutcome Outcome = TRecalcOutcome::NoSlope;
  // The new sensor's frequencies at the first and the last row's level code.
  int32_t A = 0, B = 0;
  // The new frequency of every row, when Done.
  std::vector<int32_t> Frequency;
};

// The slopes and their ratio are held in single precision; products and sums are formed in
// extended precision from them and truncated toward zero only at the end, as the tables made
// by the Windows tool were.
TRecalculation RecalculateFrequencies(const TTankTable& table, int32_t f1, int32_t f2);

}  // namespace lot5

#include "tank/recalculation.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

// Reassociated or contracted arithmetic would change the truncated results.
#ifdef __FAST_MATH__
#error "the table recalculation must be built without fast-math"
#endif

namespace lot5 {
namespace {

// Extended precision: with a 64-bit significand the products and sums below are exact for
// any table the program makes.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits >= 64,
              "the table recalculation needs an extended-precision long double");

std::optional<int32_t> Truncate(Extended v) {
  const Extended t = std::trunc(v);
  // NaN fails both comparisons.
  if (!(t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<int32_t>(t);
}

// The quotient rounded once to single precision.
float SingleQuotient(Extended numerator, Extended denominator) {
  return static_cast<float>(numerator / denominator);
}

}  // namespace

TRecalculation RecalculateFrequencies(const TTankTable& table, int32_t f1, int32_t f2) {
  TRecalculation result;
  const int n = table.PointCount;
  if (n < 2 || n > static_cast<int>(table.Frequency.size())) return result;
  const int32_t n1 = table.LevelCode[0], nn = table.LevelCode[n - 1];
  const int32_t fo1 = table.Frequency[0], fon = table.Frequency[n - 1];
  if (n1 == nn || fo1 == fon) return result;

  // The new sensor's frequency change per unit of level code for the 1024 range, and the old
  // table's mean one.
  const float s = SingleQuotient(-(static_cast<Extended>(f1) - f2), 1023);
  const float g = SingleQuotient(static_cast<Extended>(fo1) - fon, static_cast<Extended>(n1) - nn);
  // The span covers 1023, 2046 or 4092 units of level code by the last row's code.
  const int k = nn >= 2048 ? 4 : nn >= 1024 ? 2 : 1;
  const float sk = s / static_cast<float>(k);  // exact: k is a power of two

  const auto a = Truncate(f1 + static_cast<Extended>(n1) * sk);
  const auto b = Truncate(f1 + static_cast<Extended>(nn) * sk);
  if (!a || !b) {
    result.Outcome = TRecalcOutcome::OutOfRange;
    return result;
  }
  result.A = *a;
  result.B = *b;
  const float r = sk / g;

  result.Frequency.reserve(n);
  for (int i = 0; i < n; ++i) {
    const auto fn = Truncate(*a + (static_cast<Extended>(table.Frequency[i]) - fo1) * r);
    if (!fn) {
      result.Outcome = TRecalcOutcome::OutOfRange;
      result.Frequency.clear();
      return result;
    }
    result.Frequency.push_back(*fn);
  }
  if (std::llabs(int64_t{result.Frequency.back()} - result.B) > 2) {
    result.Outcome = TRecalcOutcome::OffTheLine;
    result.Frequency.clear();
    return result;
  }
  result.Outcome = TRecalcOutcome::Done;
  return result;
}

}  // namespace lot5

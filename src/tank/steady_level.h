// The steady sign of the level: steady once the level code has stayed within a band of ±B codes
// for T seconds. A pure rule over readings and their times.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace lot5 {

inline constexpr int kSteadyWindowDefaultS = 30, kSteadyWindowMinS = 5, kSteadyWindowMaxS = 120;
inline constexpr int kSteadyBandMin = 1, kSteadyBandMax = 200;

// The number of level codes of the sensor's code range (its parameter 0, 1, 2); 4096 for an
// unknown one.
int CodeRangeSize(int codeRangeIndex);
// ±B in level codes for a code range of that many codes.
int DefaultSteadyBand(int codeRange);

struct TSteadyVerdict {
  bool Steady = false;
  // Whole seconds until the level counts as steady if it stays within the band; 0 when steady.
  int SecondsLeft = 0;
  // Since when the latest readings lie within the band (-1: no reading).
  int64_t SinceMs = -1;
  bool operator==(const TSteadyVerdict&) const = default;
};

// Steady when the latest readings, back to one taken T or more before now, all lie within a band
// 2B wide (each within ±B of the band's middle).
class TSteadyDetector {
 public:
  void SetWindowMs(int ms);
  void SetBand(int codes);
  int WindowMs() const { return windowMs_; }
  int Band() const { return band_; }
  // Readings come in time order.
  void Add(int64_t ms, int code);
  void Reset() { readings_.clear(); }
  TSteadyVerdict Verdict(int64_t nowMs) const;

 private:
  struct TReading {
    int64_t Ms;
    int Code;
  };
  int windowMs_ = kSteadyWindowDefaultS * 1000;
  int band_ = DefaultSteadyBand(4096);
  // The readings of the window and the last one before it.
  std::deque<TReading> readings_;
};

// "Уровень стабилен" / "Уровень меняется, осталось N с".
std::string SteadyText(const TSteadyVerdict& v);

}  // namespace lot5

#include "tank/suspicious_steps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lot5 {

namespace {

struct TStep {
  long long Rise = 0;
  long long Litres = 0;  // 0: the volume did not grow, the step is not judged
  double Rate() const { return static_cast<double>(Rise) / static_cast<double>(Litres); }
  bool Rising() const { return Litres > 0 && Rise > 0; }
};

// What one side's trend says the step's rate should be. Two rising steps that agree (within
// half again) give their trend carried on by one step, which follows a tank's curvature; two
// that disagree hold a fault of their own and say nothing; one step alone gives its own rate.
struct TSide {
  std::optional<double> Expected;
  bool TwoSteps = false;
};

TSide SideTrend(const std::vector<TStep>& steps, long long nearIndex, long long farIndex) {
  const auto rising = [&](long long i) {
    return i >= 1 && i < static_cast<long long>(steps.size()) && steps[i].Rising();
  };
  if (!rising(nearIndex)) return {};
  const double nearRate = steps[nearIndex].Rate();
  if (!rising(farIndex)) return {nearRate, false};
  const double q = nearRate / steps[farIndex].Rate();
  if (q > 1.5 || q < 1 / 1.5) return {std::nullopt, true};
  return {nearRate * q, true};
}

}  // namespace

std::string CodesWord(long long n) {
  const long long a = n < 0 ? -n : n;
  const long long last2 = a % 100, last = a % 10;
  const char* word = "кодов";
  if (last2 < 11 || last2 > 14) {
    if (last == 1) word = "код";
    if (last >= 2 && last <= 4) word = "кода";
  }
  return std::to_string(n) + " " + word;
}

std::vector<TSuspiciousStep> FindSuspiciousSteps(const std::vector<TTankPoint>& rows) {
  std::vector<TStep> steps(rows.size());
  for (size_t i = 1; i < rows.size(); ++i) {
    const long long litres = static_cast<long long>(rows[i].Volume) - rows[i - 1].Volume;
    steps[i] = {static_cast<long long>(rows[i].LevelCode) - rows[i - 1].LevelCode,
                litres > 0 ? litres : 0};
  }
  std::vector<TSuspiciousStep> found;
  for (long long i = 1; i < static_cast<long long>(steps.size()); ++i) {
    const TStep& s = steps[i];
    if (s.Litres == 0) continue;
    // The neighbours' rises as they would be over this step's litres.
    long long lo = 0, hi = 0;
    bool any = false;
    for (long long j : {i - 2, i - 1, i + 1, i + 2}) {
      if (j < 1 || j >= static_cast<long long>(steps.size()) || !steps[j].Rising()) continue;
      const long long r = std::llround(steps[j].Rate() * static_cast<double>(s.Litres));
      lo = any ? std::min(lo, r) : r;
      hi = any ? std::max(hi, r) : r;
      any = true;
    }
    if (!any) continue;
    // A pour that did not reach the sensor, or a level that fell.
    bool flagged = s.Rise <= 0;
    if (!flagged) {
      const TSide sides[2] = {SideTrend(steps, i - 1, i - 2), SideTrend(steps, i + 1, i + 2)};
      // A side of two steps knows the curvature; a single step (at the table's ends) is asked
      // only where no side has two.
      const bool twoKnown = sides[0].TwoSteps || sides[1].TwoSteps;
      std::vector<double> expected;
      for (const TSide& side : sides) {
        if (side.Expected && side.TwoSteps == twoKnown) expected.push_back(*side.Expected);
      }
      const double rate = s.Rate();
      flagged = !expected.empty() &&
                (std::all_of(expected.begin(), expected.end(),
                             [&](double e) { return rate >= kSuspiciousHigh * e; }) ||
                 std::all_of(expected.begin(), expected.end(),
                             [&](double e) { return rate <= kSuspiciousLow * e; }));
    }
    if (!flagged) continue;
    std::string text = "Точка " + std::to_string(i + 1) + ": подъем " + CodesWord(s.Rise) + " на " +
                       std::to_string(s.Litres) + " л, у соседних " + std::to_string(lo);
    if (hi != lo) text += "–" + std::to_string(hi);
    found.push_back({static_cast<size_t>(i), text});
  }
  return found;
}

std::vector<TSuspiciousStep> FindSuspiciousSteps(const TTankTable& table) {
  std::vector<TTankPoint> rows;
  for (int i = 0; i < table.PointCount; ++i) rows.push_back(table.Point(i));
  return FindSuspiciousSteps(rows);
}

}  // namespace lot5

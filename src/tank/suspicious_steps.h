// Steps of a tank table that look like a pour missed, counted twice or not reaching the sensor:
// a step whose rise in level code per litre departs from the local trend of its neighbours. A
// pure rule; it marks, it changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tank/table.h"

namespace lot5 {

// A step at least this much steeper than its neighbours' trend reads as a missed pour (about
// twice the rise), at most 1/kSuspiciousLow as a double count (about half).
inline constexpr double kSuspiciousHigh = 1.6;
inline constexpr double kSuspiciousLow = 0.65;

struct TSuspiciousStep {
  size_t Row;        // the table row that ends the step, from 0
  std::string Text;  // "Точка 7: подъем 9 кодов на 10 л, у соседних 18–20"
  bool operator==(const TSuspiciousStep&) const = default;
};

std::vector<TSuspiciousStep> FindSuspiciousSteps(const std::vector<TTankPoint>& rows);
std::vector<TSuspiciousStep> FindSuspiciousSteps(const TTankTable& table);

// "1 код", "3 кода", "9 кодов".
std::string CodesWord(long long n);

}  // namespace lot5

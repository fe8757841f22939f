/*
 * Reads words as values for the console's commands and for some of the simulator's options. A
 * number must use up the whole word, so "12x" is refused. The result counts only when true is
 * returned, as ToNumber and ToInt write it before that check.
 */
#include "console_words.h"

#include <cstdlib>

namespace lot5::sim {

bool ToNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

bool ToInt(const std::string& s, long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 0);
  return end && *end == '\0';
}

bool ToCount(const std::string& s, int fallback, int& v) {
  if (s.empty()) {
    v = fallback;
    return true;
  }
  if (s == "always") {
    v = -1;
    return true;
  }
  long n;
  if (!ToInt(s, n) || n < -1) return false;
  v = static_cast<int>(n);
  return true;
}

bool ToCommand(const std::string& s, int& v) {
  if (s == "any") {
    v = -1;
    return true;
  }
  long n;
  if (!ToInt(s, n) || n < 0 || n > 255) return false;
  v = static_cast<int>(n);
  return true;
}

bool OnOff(const std::string& s, bool& v) {
  if (s == "on" || s == "1" || s == "yes") {
    v = true;
    return true;
  }
  if (s == "off" || s == "0" || s == "no") {
    v = false;
    return true;
  }
  return false;
}

bool ToLatencyRange(const std::string& s, int64_t& minUs, int64_t& maxUs) {
  // Without dots the whole word is the minimum and the maximum copies it: "1.5" gives 1500..1500.
  const size_t dots = s.find("..");
  double lo, hi;
  if (!ToNumber(s.substr(0, dots), lo)) return false;
  hi = lo;
  if (dots != std::string::npos && !ToNumber(s.substr(dots + 2), hi)) return false;
  // The negated comparisons also refuse NaN, which strtod accepts. The maximum is capped at one
  // hour.
  if (!(lo >= 0) || !(hi >= lo) || hi > 3'600'000) return false;
  minUs = static_cast<int64_t>(lo * 1000);
  maxUs = static_cast<int64_t>(hi * 1000);
  return true;
}

bool ToShare(const std::string& s, double& v) {
  double percent;
  if (!ToNumber(s, percent) || !(percent >= 0) || percent > 100) return false;
  v = percent / 100;
  return true;
}

}  // namespace lot5::sim

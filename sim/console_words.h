// The words of the simulator's console commands read as numbers, counts, command codes and
// switches; each returns false for a word it cannot take.
#pragma once

#include <cstdint>
#include <string>

namespace lot5::sim {

bool ToNumber(const std::string& s, double& v);
// strtol's reading: decimal, octal (0...) or hexadecimal (0x...).
bool ToInt(const std::string& s, long& v);
// "always" (-1) or a number; a missing word gives `fallback`.
bool ToCount(const std::string& s, int fallback, int& v);
// "any" (-1) or a code 0..255.
bool ToCommand(const std::string& s, int& v);
// on, 1, yes or off, 0, no.
bool OnOff(const std::string& s, bool& v);
// Milliseconds "MS" or a range "MIN..MAX", none negative, MIN not above MAX; in microseconds.
bool ToLatencyRange(const std::string& s, int64_t& minUs, int64_t& maxUs);
// A percentage 0..100 as a share 0..1.
bool ToShare(const std::string& s, double& v);

}  // namespace lot5::sim

// Numbers in Russian words, for a point said aloud.
#pragma once

#include <string>

namespace lot5 {

// A whole number 0..999999 in words, masculine ("двадцать один", "сто два").
std::string NumberWords(long long n);
// "Точка семь, семьдесят литров".
std::string SpokenPoint(int number, int litres);

}  // namespace lot5

// Windows-1251 <-> UTF-8: the files and texts of the sensor tool are Windows-1251, the core
// works in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lot5 {

// Every byte maps to one character. 0x98 has no character in Windows-1251 and becomes
// U+FFFD, so an undefined byte stays visible instead of vanishing.
std::string Cp1251ToUtf8(std::string_view bytes);

// A character without a Windows-1251 byte becomes '?'; so does every byte that is not part of
// a well-formed UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF included).
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace lot5

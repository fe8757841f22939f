// Windows-1251 bytes of UTF-8 text by the C library's iconv: an independent reference for the
// program's own code page conversion, so expected file contents can be written as plain text.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace lot5::test {

// Each "\n" of the text also becomes CR LF, as a stream opened in text mode writes it.
inline std::string Cp1251Text(std::string_view utf8) {
  std::string crlf;
  for (const char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no CP1251");
  std::string out(crlf.size(), '\0');  // never longer than the UTF-8 text
  char* in = crlf.data();
  size_t inLeft = crlf.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("iconv: not convertible");
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace lot5::test

/*
 * Builds file text in two passes: literals and arguments are first joined as Windows-1251 with
 * bare '\n' ends, then a '\r' is put before each '\n'. Converting before padding makes the widths
 * count output bytes. ParseSpec, which also drives the compile-time check, splits the format here.
 */
#include "text/format.h"

#include <cstdlib>

#include "text/cp1251.h"

namespace lot5::format_detail {
namespace {

std::string Digits(int64_t value) {
  // Through the unsigned magnitude, so that the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return digits;
}

// The sign comes apart from the digits so that zeros can go between them: -5 under "%05d" gives
// "-0005", under "%5d" it gives "   -5". LeftAlign is tested first, so '-' overrides '0'.
void AppendPadded(std::string& out, const TSpec& spec, std::string_view sign, std::string body) {
  const size_t length = sign.size() + body.size();
  // The test keeps the unsigned subtraction from wrapping when the value is wider than its field.
  const size_t pad = spec.Width > length ? spec.Width - length : 0;
  if (spec.LeftAlign) {
    out.append(sign).append(body).append(pad, ' ');
  } else if (spec.ZeroPad) {
    out.append(sign).append(pad, '0').append(body);
  } else {
    out.append(pad, ' ').append(sign).append(body);
  }
}

}  // namespace

void BadFormat() {
  std::abort();
}

std::string Format(std::string_view format, const TArg* args, size_t count) {
  std::string text;  // Windows-1251, '\n' line ends
  size_t used = 0;
  size_t literalStart = 0;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    text += Utf8ToCp1251(format.substr(literalStart, i - literalStart));
    TSpec spec;
    bool isPercent = false;
    // The format was checked when it was built; this only guards a direct call.
    if (!ParseSpec(format, i, spec, isPercent)) BadFormat();
    literalStart = i;
    if (isPercent) {
      text += '%';
      continue;
    }
    if (used >= count) BadFormat();
    const TArg& arg = args[used++];
    if (spec.Kind == TKind::Integer) {
      const int64_t value = std::get<0>(arg);
      AppendPadded(text, spec, value < 0 ? "-" : "", Digits(value));
    } else {
      AppendPadded(text, spec, "", Utf8ToCp1251(std::get<1>(arg)));
    }
  }
  text += Utf8ToCp1251(format.substr(literalStart));

  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace lot5::format_detail

#include "text/work_file_name.h"

#include "text/cp1251.h"

namespace lot5 {

bool IsSafeRegistrationNumber(std::string_view number) {
  bool onlyDots = !number.empty();
  for (size_t i = 0; i < number.size(); ++i) {
    const auto byte = static_cast<unsigned char>(number[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // C1 controls U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < number.size()) {
      const auto next = static_cast<unsigned char>(number[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
    switch (byte) {
      case '/':
      case '\\':
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
    if (byte != '.') onlyDots = false;
  }
  if (onlyDots) return false;
  // The files hold the number in Windows-1251: one it cannot spell would name a file whose
  // header holds another number.
  return Cp1251ToUtf8(Utf8ToCp1251(number)) == number;
}

std::optional<std::string> WorkFileName(std::string_view folder, std::string_view prefix,
                                        std::string_view number, std::string_view extension) {
  if (!IsSafeRegistrationNumber(number)) return std::nullopt;
  std::string name(folder);
  name += prefix;
  name += number;
  name += extension;
  return name;
}

}  // namespace lot5

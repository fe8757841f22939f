#include "text/work_file_name.h"

#include <utility>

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

namespace {

// Latin capital and the UTF-8 of its Cyrillic twin.
constexpr std::pair<char, const char*> kTwins[] = {
    {'A', "А"}, {'B', "В"}, {'E', "Е"}, {'K', "К"}, {'M', "М"}, {'H', "Н"},
    {'O', "О"}, {'P', "Р"}, {'C', "С"}, {'T', "Т"}, {'Y', "У"}, {'X', "Х"},
};

const char* CyrillicTwin(char c) {
  for (const auto& [latin, cyrillic] : kTwins) {
    if (latin == c) return cyrillic;
  }
  return nullptr;
}

bool IsLatinLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string TrimmedRegistrationNumber(std::string_view number) {
  const auto b = number.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = number.find_last_not_of(' ');
  return std::string(number.substr(b, e - b + 1));
}

bool HasLatinLookalikes(std::string_view number) {
  bool twin = false;
  for (const char c : number) {
    if (!IsLatinLetter(c)) continue;
    if (!CyrillicTwin(c)) return false;
    twin = true;
  }
  return twin;
}

std::string CyrillicSpelling(std::string_view number) {
  std::string out;
  for (const char c : number) {
    if (const char* twin = CyrillicTwin(c)) {
      out += twin;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> WorkFileName(std::string_view folder, std::string_view prefix,
                                        std::string_view typed, std::string_view extension) {
  const std::string number = TrimmedRegistrationNumber(typed);
  if (!IsSafeRegistrationNumber(number)) return std::nullopt;
  std::string name(folder);
  name += prefix;
  name += number;
  name += extension;
  return name;
}

}  // namespace lot5

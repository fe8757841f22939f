/*
 * Turns Windows-1251 INI bytes into an ordered list of sections with their entries, looks up and
 * changes values in it, and writes it back. Section and key names pass through SameName on reads
 * and writes alike, so both settle on the same first match. Duplicates from the file stay in the
 * list and are serialized again, but lookups do not reach them. Text is converted from or to UTF-8
 * in the public read and write methods, while Parse and Serialize handle raw bytes.
 */
#include "text/ini_file.h"

#include <cstdint>

#include "text/cp1251.h"

namespace lot5 {
namespace {

// The result is a view into s, valid only as long as the bytes s refers to. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Lower case of a Windows-1251 byte.
uint8_t Fold(uint8_t b) {
  // ASCII capitals and 0xC0..0xDF lie 0x20 below their small letters; the other capitals have no
  // common offset and are listed one by one.
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return b + 0x20;
  switch (b) {
    case 0x80:
      return 0x90;  // Ђ
    case 0x81:
      return 0x83;  // Ѓ
    case 0x8A:
      return 0x9A;  // Љ
    case 0x8C:
      return 0x9C;  // Њ
    case 0x8D:
      return 0x9D;  // Ќ
    case 0x8E:
      return 0x9E;  // Ћ
    case 0x8F:
      return 0x9F;  // Џ
    case 0xA1:
      return 0xA2;  // Ў
    case 0xA3:
      return 0xBC;  // Ј
    case 0xA5:
      return 0xB4;  // Ґ
    case 0xA8:
      return 0xB8;  // Ё
    case 0xAA:
      return 0xBA;  // Є
    case 0xAF:
      return 0xBF;  // Ї
    case 0xB2:
      return 0xB3;  // І
    case 0xBD:
      return 0xBE;  // Ѕ
    default:
      return b;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(static_cast<uint8_t>(a[i])) != Fold(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

// Gives -1 for a character that is no digit in the base: 'a' is 10, which passes for base 16 but
// not for base 10.
int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

std::optional<int32_t> ParseInt32(std::string_view t) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16, i += 1;
  } else if (t.size() - i >= 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16, i += 2;
  }
  if (i == t.size()) return std::nullopt;
  // A minus allows one more in decimal, so "-2147483648" is accepted and "2147483648" is not.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    const int d = DigitValue(t[i], base);
    if (d < 0) return std::nullopt;
    // Testing after each digit keeps v within 32 bits before the next step, so a long digit string
    // cannot overflow the 64-bit v.
    v = v * base + d;
    if (v > limit) return std::nullopt;
  }
  // Hex is a 32-bit pattern; the conversion wraps it into the signed range.
  const uint32_t bits = static_cast<uint32_t>(v);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

}  // namespace

TIniFile TIniFile::Parse(std::string_view bytes) {
  TIniFile ini;
  TSection* current = nullptr;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = Trim(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      // push_back may move the sections, so current is taken anew right after it; entries added
      // later do not move them.
      ini.Sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
      current = &ini.Sections.back();
      continue;
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // Only the first '=' divides the line: "a=b=c" gives key "a" and value "b=c".
    current->Entries.push_back({std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  return ini;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view cp1251Name) const {
  for (const TSection& s : Sections) {
    if (SameName(s.Name, cp1251Name)) return &s;
  }
  return nullptr;
}

const TIniFile::TEntry* TIniFile::FindEntry(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(Utf8ToCp1251(section));
  if (s == nullptr) return nullptr;
  const std::string k = Utf8ToCp1251(key);
  for (const TEntry& e : s->Entries) {
    if (SameName(e.Key, k)) return &e;
  }
  return nullptr;
}

std::optional<std::string> TIniFile::ReadString(std::string_view section,
                                                std::string_view key) const {
  const TEntry* e = FindEntry(section, key);
  if (e == nullptr) return std::nullopt;
  // Values from WriteString keep their blanks in memory; trimming here makes them read as they
  // would after a save and a new Parse.
  return Cp1251ToUtf8(Trim(e->Value));
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const TEntry* e = FindEntry(section, key);
  if (e == nullptr) return def;
  return ParseInt32(Trim(e->Value)).value_or(def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s = Utf8ToCp1251(section);
  const std::string k = Utf8ToCp1251(key);
  const std::string v = Utf8ToCp1251(value);
  TSection* target = nullptr;
  for (TSection& candidate : Sections) {
    if (SameName(candidate.Name, s)) {
      target = &candidate;
      break;
    }
  }
  if (target == nullptr) {
    Sections.push_back({s, {}});
    target = &Sections.back();
  }
  for (TEntry& e : target->Entries) {
    if (SameName(e.Key, k)) {
      // Overwriting in place keeps the key's position among the entries, and the key takes the new
      // spelling.
      e = {k, v};
      return;
    }
  }
  target->Entries.push_back({k, v});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Serialize() const {
  std::string out;
  for (const TSection& s : Sections) {
    if (!out.empty()) out += "\r\n";
    out += "[" + s.Name + "]\r\n";
    for (const TEntry& e : s.Entries) out += e.Key + "=" + e.Value + "\r\n";
  }
  return out;
}

}  // namespace lot5

// An INI file as the Windows profile functions read and write it: [sections] of key=value
// lines, Windows-1251 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lot5 {

// Names are matched after trimming blanks around them and ignoring case (ASCII and the
// Windows-1251 letters, Cyrillic included), the first matching section and key winning, so a
// file line "No =5" and "no=5" both answer the key "NO ". All texts in and out are UTF-8;
// what the file holds is kept as Windows-1251 bytes.
class TIniFile {
 public:
  // Never fails: lines before the first section, lines without '=' or a key, unclosed section
  // headers and comment lines (';' first) are skipped. Blank lines and comments are not kept.
  static TIniFile Parse(std::string_view cp1251Bytes);

  // The value with surrounding blanks removed; nullopt if the section or key is missing.
  std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
  // Optional sign, then decimal digits or hex digits after "0x", "0X" or "$"; hex is taken
  // as 32 bits (0xFFFFFFFF is -1). Anything else, or a value out of range, gives def.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;

  // Replaces the first matching key (its text becomes the one given) or appends the key to the
  // first matching section, or appends a new section. Names and value are stored exactly as
  // given, blanks included.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);

  // Windows-1251, CR LF line ends, "[name]" and "key=value" lines, one blank line between
  // sections.
  std::string Serialize() const;

 private:
  struct TEntry {
    std::string Key;  // Windows-1251
    std::string Value;
  };
  struct TSection {
    std::string Name;  // Windows-1251
    std::vector<TEntry> Entries;
  };

  const TSection* FindSection(std::string_view cp1251Name) const;
  const TEntry* FindEntry(std::string_view section, std::string_view key) const;

  std::vector<TSection> Sections;
};

}  // namespace lot5

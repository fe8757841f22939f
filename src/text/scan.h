// scanf-style reading of the program's files: Windows-1251 bytes read as a stream opened in
// text mode reads them (CR LF is one '\n'), with byte positions as on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lot5 {

class TTextScanner {
 public:
  // The bytes must outlive the scanner.
  explicit TTextScanner(std::string_view bytes) : Bytes(bytes) {}

  // Skips blanks: space, tab, line ends, vertical tab, form feed.
  void SkipBlanks();

  // As scanf's "%Nd" with N = maxChars (1..9): skips blanks, then reads an optional sign and
  // decimal digits, N characters at most, sign included. nullopt when no digit follows (the
  // position is then at the end of the file if only blanks were left, see AtEnd).
  std::optional<int32_t> ReadInteger(int maxChars);

  // As scanf's "%Nc": exactly count characters, blanks and line ends included, as
  // Windows-1251 bytes; nullopt when the file ends first.
  std::optional<std::string> ReadChars(size_t count);

  // As fseek from the start: the next read begins at that byte of the file; past its end
  // every read meets the end of the file.
  void Seek(size_t byteOffset) { Position = byteOffset; }

  bool AtEnd() const { return Position >= Bytes.size(); }
  // A digit comes next: a number just read went on beyond its field.
  bool AtDigit() const {
    const int c = Peek();
    return c >= '0' && c <= '9';
  }
  size_t Offset() const { return Position; }

 private:
  // The next character without taking it; -1 at the end.
  int Peek() const;
  void Take();

  std::string_view Bytes;
  size_t Position = 0;
};

}  // namespace lot5

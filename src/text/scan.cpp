/*
 * Reads numbers and characters from a byte view through Peek and Take, which both treat CR LF as
 * one '\n', so Position moves by two bytes there while field widths count one character.
 */
#include "text/scan.h"

namespace lot5 {
namespace {

bool IsBlank(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int TTextScanner::Peek() const {
  if (Position >= Bytes.size()) return -1;
  if (Bytes[Position] == '\r' && Position + 1 < Bytes.size() && Bytes[Position + 1] == '\n') {
    return '\n';
  }
  // The unsigned step keeps bytes from 0x80 up apart from the -1 that means the end.
  return static_cast<unsigned char>(Bytes[Position]);
}

void TTextScanner::Take() {
  if (Position >= Bytes.size()) return;
  const bool crlf =
      Bytes[Position] == '\r' && Position + 1 < Bytes.size() && Bytes[Position + 1] == '\n';
  Position += crlf ? 2 : 1;
}

void TTextScanner::SkipBlanks() {
  while (IsBlank(Peek())) Take();
}

std::optional<int32_t> TTextScanner::ReadInteger(int maxChars) {
  SkipBlanks();
  if (maxChars < 1) return std::nullopt;
  const int limit = maxChars > 9 ? 9 : maxChars;  // nine digits always fit
  int used = 0;
  bool negative = false;
  if (Peek() == '-' || Peek() == '+') {
    negative = Peek() == '-';
    Take();
    ++used;
  }
  int32_t value = 0;
  int digits = 0;
  // With maxChars 3, "12345" gives 123 and leaves "45" for the next read; "-12" with 2 gives -1,
  // as the sign uses one place.
  while (used < limit && IsDigit(Peek())) {
    value = value * 10 + (Peek() - '0');
    Take();
    ++used;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::string> TTextScanner::ReadChars(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const int c = Peek();
    if (c < 0) return std::nullopt;
    out += static_cast<char>(c);
    Take();
  }
  return out;
}

}  // namespace lot5

// printf-style text for the program's files: the format is written as in the file layouts
// ("%05d", "%2d", "%s", Cyrillic text included) in UTF-8, the result is Windows-1251 bytes as
// a stream opened in text mode writes them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace lot5 {
namespace format_detail {

enum class TKind { Integer, Text };

// One conversion: '%', flags '-' and '0', a decimal width, then 'd' or 's'. "%%" is a '%'.
struct TSpec {
  bool LeftAlign = false;
  bool ZeroPad = false;
  size_t Width = 0;
  TKind Kind = TKind::Integer;
};

// Parses the conversion whose '%' is at format[i]; i ends after it. Returns false for a
// malformed one. "%%" gives IsPercent.
constexpr bool ParseSpec(std::string_view format, size_t& i, TSpec& spec, bool& isPercent) {
  spec = TSpec{};
  isPercent = false;
  ++i;
  if (i < format.size() && format[i] == '%') {
    ++i;
    isPercent = true;
    return true;
  }
  for (; i < format.size() && (format[i] == '-' || format[i] == '0'); ++i) {
    (format[i] == '-' ? spec.LeftAlign : spec.ZeroPad) = true;
  }
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    spec.Width = spec.Width * 10 + static_cast<size_t>(format[i] - '0');
    if (spec.Width > 1000) return false;
  }
  if (i >= format.size()) return false;
  const char conversion = format[i++];
  if (conversion == 'd') {
    spec.Kind = TKind::Integer;
  } else if (conversion == 's' && !spec.ZeroPad) {
    spec.Kind = TKind::Text;
  } else {
    return false;
  }
  return true;
}

template <typename T>
concept IntegerArg = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                     (std::is_signed_v<T> || sizeof(T) < sizeof(int64_t));
template <typename T>
concept TextArg = std::convertible_to<const T&, std::string_view>;

template <typename T>
consteval TKind KindOf() {
  if constexpr (IntegerArg<T>) {
    return TKind::Integer;
  } else {
    static_assert(TextArg<T>, "a file format takes integers and texts");
    return TKind::Text;
  }
}

// Not constexpr: reaching it in a constant evaluation makes a bad format a compile error.
void BadFormat();

using TArg = std::variant<int64_t, std::string_view>;

template <typename T>
TArg ToArg(const T& value) {
  if constexpr (IntegerArg<T>) {
    return TArg{std::in_place_index<0>, static_cast<int64_t>(value)};
  } else {
    return TArg{std::in_place_index<1>, std::string_view(value)};
  }
}

std::string Format(std::string_view format, const TArg* args, size_t count);

}  // namespace format_detail

// A format checked at compile time against the argument types: each "%d" takes an integer,
// each "%s" a UTF-8 text, in number and order.
template <typename... Args>
class TFileFormat {
 public:
  template <typename S>
  requires std::convertible_to<const S&, std::string_view>
  consteval TFileFormat(const S& text) : Text(text) {  // NOLINT: implicit by design
    constexpr format_detail::TKind kinds[] = {format_detail::KindOf<Args>()...,
                                              format_detail::TKind::Integer};
    size_t used = 0;
    for (size_t i = 0; i < Text.size();) {
      if (Text[i] != '%') {
        ++i;
        continue;
      }
      format_detail::TSpec spec;
      bool isPercent = false;
      if (!format_detail::ParseSpec(Text, i, spec, isPercent)) format_detail::BadFormat();
      if (isPercent) continue;
      if (used >= sizeof...(Args) || kinds[used] != spec.Kind) format_detail::BadFormat();
      ++used;
    }
    if (used != sizeof...(Args)) format_detail::BadFormat();
  }

  std::string_view Text;
};

// The formatted text in Windows-1251, each "\n" written as CR LF. Widths count Windows-1251
// bytes (one per character); "%0Nd" pads with zeros after the sign, "%Nd" and "%Ns" with
// spaces on the left, "%-N..." on the right; a value wider than its field is written whole.
// A character without a Windows-1251 byte becomes '?'.
template <typename... Args>
std::string FormatText(TFileFormat<std::type_identity_t<Args>...> format, const Args&... args) {
  // One extra element keeps the array non-empty for a format without conversions.
  const format_detail::TArg list[] = {format_detail::ToArg(args)..., format_detail::TArg{}};
  return format_detail::Format(format.Text, list, sizeof...(Args));
}

}  // namespace lot5

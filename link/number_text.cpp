#include "link/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace lamp {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DecimalDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

int HexDigit(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return DecimalDigit(c);
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// The C library's own locale object for "C": its numbers have a point whatever the
// program's locale.
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c_locale;
}

// Where the digits of a number may begin: past the leading blanks and a sign.
struct NumberStart {
  std::size_t at = 0;
  bool negative = false;
};

NumberStart SkipBlanksAndSign(std::string_view text) {
  NumberStart start;
  while (start.at < text.size() && IsBlank(text[start.at])) ++start.at;
  if (start.at < text.size() && (text[start.at] == '+' || text[start.at] == '-')) {
    start.negative = text[start.at] == '-';
    ++start.at;
  }
  return start;
}

}  // namespace

std::optional<DecimalNumber> ReadDecimalNumber(std::string_view text) {
  const NumberStart start = SkipBlanksAndSign(text);
  // Kept below the point where it would overflow; past INT32_MIN's magnitude it saturates
  // all the same.
  constexpr std::int64_t kMagnitudeCap = -std::int64_t{INT32_MIN};
  std::int64_t magnitude = 0;
  bool past_cap = false;
  std::size_t at = start.at;
  for (; at < text.size() && DecimalDigit(text[at]) >= 0; ++at) {
    magnitude = magnitude * 10 + DecimalDigit(text[at]);
    if (magnitude > kMagnitudeCap) {
      magnitude = kMagnitudeCap;
      past_cap = true;
    }
  }
  if (at == start.at) return std::nullopt;
  const std::int64_t value = start.negative ? -magnitude : magnitude;
  DecimalNumber number;
  number.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  number.length = at;
  number.saturated = past_cap || number.value != value;
  return number;
}

std::optional<std::int32_t> ReadDecimal(std::string_view text) {
  const std::optional<DecimalNumber> number = ReadDecimalNumber(text);
  if (!number) return std::nullopt;
  return number->value;
}

std::optional<std::uint32_t> ReadHex(std::string_view text) {
  const NumberStart start = SkipBlanksAndSign(text);
  std::size_t at = start.at;
  // "0x" counts as the prefix only when a digit follows; otherwise the "0" is the number.
  if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      HexDigit(text[at + 2]) >= 0) {
    at += 2;
  }
  const std::size_t first_digit = at;
  std::uint32_t value = 0;
  for (; at < text.size() && HexDigit(text[at]) >= 0; ++at) {
    value = (value << 4) | static_cast<std::uint32_t>(HexDigit(text[at]));
  }
  if (at == first_digit) return std::nullopt;
  return start.negative ? 0u - value : value;
}

std::optional<float> ReadFloat(std::string_view text, DecimalMark mark) {
  // The library stops at a NUL, and its reading needs one at the end.
  std::string number(text.substr(0, text.find('\0')));
  if (mark == DecimalMark::kPointOrComma) std::replace(number.begin(), number.end(), ',', '.');
  const std::string_view rest = std::string_view(number).substr(SkipBlanksAndSign(number).at);
  // scanf reads on while the text may still become a number and then holds none, where
  // strtof takes the shorter number: a "0x" without a digit or point after it, and "inf"
  // followed by a part of "infinity" only.
  if (StartsWithNoCase(rest, "0x") &&
      !(rest.size() > 2 && (HexDigit(rest[2]) >= 0 || rest[2] == '.'))) {
    return std::nullopt;
  }
  if (StartsWithNoCase(rest, "infi") && !StartsWithNoCase(rest, "infinity")) return std::nullopt;
  char* end = nullptr;
  const float value = strtof_l(number.c_str(), &end, CLocale());
  if (end == number.c_str()) return std::nullopt;
  return value;
}

}  // namespace lamp

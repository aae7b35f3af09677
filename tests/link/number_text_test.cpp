/*
 * Checks the text-to-number readers against scanf's rules. Leading blanks and a sign are taken,
 * and reading stops at the first character that cannot continue the number. Decimal reads saturate
 * at the int32 ends and report how many characters they consumed. Hex reads keep the low 32 bits.
 * Float reads accept a comma only when asked to, and they keep the point whatever the program's
 * numeric locale.
 */
#include "link/number_text.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/lamp_room_desktop.h"

namespace lamp {
namespace {

TEST(NumberText, DecimalReadsLikeScanfAndSaturates) {
  const struct {
    std::string text;
    std::optional<std::int32_t> value;
    // length counts every character consumed, leading blanks included. "  \t\n-17xyz" gives 4 + 3
    // = 7, and a clamped 23-digit number still consumes all 23.
    std::size_t length;
    bool saturated;
  } cases[] = {
      {"42", 42, 2, false},
      {"  \t\n-17xyz", -17, 7, false},  // blanks skipped, digits up to the first other character
      {"+8", 8, 2, false},
      {"007", 7, 3, false},
      {"12 34", 12, 2, false},
      {"2147483647", 2147483647, 10, false},
      {"-2147483648", -2147483647 - 1, 11, false},
      {"2147483648", 2147483647, 10, true},  // past the range: the nearest end
      {"99999999999999999999999", 2147483647, 23, true},
      {"-2147483649", -2147483647 - 1, 11, true},
      {"-99999999999", -2147483647 - 1, 12, true},
      {"0x1F", 0, 1, false},
      {"", std::nullopt, 0, false},
      {"   ", std::nullopt, 0, false},
      {"-", std::nullopt, 0, false},
      {"+-5", std::nullopt, 0, false},
      {"- 5", std::nullopt, 0, false},
      {"abc", std::nullopt, 0, false},
      {std::string("\0"
                   "5",
                   2),
       std::nullopt, 0, false},
  };
  // ReadDecimal must agree with ReadDecimalNumber's value. Length and saturation are checked only
  // when a number was read.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
    const std::optional<DecimalNumber> number = ReadDecimalNumber(c.text);
    ASSERT_EQ(number.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (!number) continue;
    EXPECT_EQ(number->value, *c.value) << '"' << c.text << '"';
    EXPECT_EQ(number->length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(number->saturated, c.saturated) << '"' << c.text << '"';
  }
}

TEST(NumberText, HexReadsLikeScanfAndKeepsTheLow32Bits) {
  const struct {
    std::string text;
    // An optional 0x prefix is taken. "0x" alone reads only its "0". "-1" is negated modulo 2^32,
    // and more than eight digits keep the last eight: "123456789" gives 0x23456789.
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"1a2B", 0x1A2B},
      {" 0x10", 0x10},
      {"0XfF", 0xFF},
      {"0x", 0},  // the "0" is the number
      {"0xg", 0},
      {"ff zz", 0xFF},
      {"-1", 0xFFFFFFFF},  // negated modulo 2^32
      {"-0x10", 0xFFFFFFF0},
      {"+3", 3},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"123456789", 0x23456789},  // past 32 bits: the last eight digits
      {"fedcba98765432100", 0x65432100},
      {"", std::nullopt},
      {"x1", std::nullopt},
      {"-", std::nullopt},
      {"g", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHex(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, FloatReadsLikeScanfWithAPointOrATypedComma) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    std::string text;
    std::optional<float> point;  // kPoint
    // With kPoint a comma ends the number, so "3,65" reads 3. With kPointOrComma either mark is
    // taken, but only once: "1.5,3" stops at the comma. "0x1,8" is a hex float, 1 + 8/16 = 1.5.
    // Unlike ReadHex, a bare "0x" gives no value.
    std::optional<float> typed;  // kPointOrComma
  } cases[] = {
      {"3.65", 3.65f, 3.65f},
      {"3,65", 3.0f, 3.65f},
      {"  \t-2.5e1x", -25.0f, -25.0f},
      {"+.5", 0.5f, 0.5f},
      {",5", std::nullopt, 0.5f},
      {"-,5", std::nullopt, -0.5f},
      {"3.", 3.0f, 3.0f},
      {"12.34", 12.34f, 12.34f},
      {"1,5e2", 1.0f, 150.0f},
      {"1.5,3", 1.5f, 1.5f},  // one decimal mark: the second ends the number
      {"1,2,3", 1.0f, 1.2f},
      {"1e", 1.0f, 1.0f},  // an exponent without digits: the number before it
      {"1e-x", 1.0f, 1.0f},
      {"0x1.8p1", 3.0f, 3.0f},
      {"0x1,8", 1.0f, 1.5f},
      {"0x.", 0.0f, 0.0f},
      {"0x", std::nullopt, std::nullopt},  // scanf has taken the "x" and holds no number
      {"0xg", std::nullopt, std::nullopt},
      {"inf", kInf, kInf},
      {"-Infinity", -kInf, -kInf},
      {"infin", std::nullopt, std::nullopt},
      {"1e39", kInf, kInf},  // past the float range
      {"1e-50", 0.0f, 0.0f},
      {"", std::nullopt, std::nullopt},
      {"  ", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"- 1", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"В3.65", std::nullopt, std::nullopt},
      {std::string("\0"
                   "5",
                   2),
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFloat(c.text), c.point) << '"' << c.text << '"';
    EXPECT_EQ(ReadFloat(c.text, DecimalMark::kPointOrComma), c.typed) << '"' << c.text << '"';
  }
  // NaN never compares equal to itself, so the value is tested with isnan instead of EXPECT_EQ.
  const std::optional<float> nan = ReadFloat("nan(1)");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

// The program's locale may be a desktop's with a decimal comma: the reader keeps the point.
TEST(NumberText, FloatReadingDoesNotFollowTheProgramsLocale) {
  ASSERT_TRUE(lamptest::RussianLocaleAvailable());
  // Readings are taken under the Russian numeric locale. "C" is restored before any of them is
  // checked, so a failed assertion cannot leave the locale changed for later tests.
  ASSERT_NE(setlocale(LC_NUMERIC, lamptest::kRussianLocale), nullptr);
  float scanned = 0.0f;
  const int scanned_count = std::sscanf("3.65", "%f", &scanned);
  const std::optional<float> point = ReadFloat("3.65");
  const std::optional<float> comma = ReadFloat("3,65");
  const std::optional<float> typed = ReadFloat("3,65", DecimalMark::kPointOrComma);
  setlocale(LC_NUMERIC, "C");
  ASSERT_EQ(scanned_count, 1);
  // Under that locale the library's "%f" stops at the point and reads 3, while ReadFloat still
  // reads 3.65. The comma is accepted only when asked for.
  ASSERT_EQ(scanned, 3.0f);  // the library's own "%f" stops at the point there
  EXPECT_EQ(point, 3.65f);
  EXPECT_EQ(comma, 3.0f);
  EXPECT_EQ(typed, 3.65f);
}

}  // namespace
}  // namespace lamp

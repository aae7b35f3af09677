/*
 * Checks the cp1251 converter four ways. Each nonzero byte is compared with the system's iconv and
 * converted back. A Russian phrase goes both ways. Characters cp1251 lacks, and malformed UTF-8,
 * become '?'. The fixed-buffer form never cuts a character, and a NUL-padded field is shown up to
 * its first NUL.
 */
#include "link/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <span>
#include <string>

namespace lamp {
namespace {

// The system's own converter, as an independent reference for the table.
std::string IconvCp1251ToUtf8(unsigned char byte, bool& ok) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  // iconv_open reports failure as (iconv_t)-1. The helper then sets ok to false and returns an
  // empty string, so the caller's ASSERT_TRUE stops the test.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ok = false;
    return {};
  }
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  // One byte goes in and at most eight may come out. The text returned is the part iconv wrote:
  // the buffer size minus what is left of it.
  ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  return std::string(out, sizeof out - out_left);
}

TEST(Cp1251, EveryByteMatchesTheSystemConverterAndRoundTrips) {
  // Byte 0 is not checked; the loop starts at 1.
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string one(1, static_cast<char>(byte));
    bool iconv_ok = false;
    const std::string reference = IconvCp1251ToUtf8(byte, iconv_ok);
    // 0x98 is the one byte the converter maps to U+FFFD. Its UTF-8 form converts back to '?'
    // rather than to 0x98, and iconv's answer is not compared for it.
    if (b == 0x98) {
      EXPECT_EQ(Cp1251ToCodePoint(byte), U'\xFFFD');
      EXPECT_EQ(Cp1251ToUtf8(one), "\xEF\xBF\xBD");
      EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), "?");
      continue;
    }
    ASSERT_TRUE(iconv_ok) << "byte " << b;
    EXPECT_EQ(Cp1251ToUtf8(one), reference) << "byte " << b;
    EXPECT_EQ(Utf8ToCp1251(reference), one) << "byte " << b;
    // The code-point functions must round-trip too, on top of the UTF-8 ones.
    EXPECT_EQ(CodePointToCp1251(Cp1251ToCodePoint(byte)), b);
  }
}

TEST(Cp1251, RussianTextBothWays) {
  // "ЗАРЯДНАЯ ЯЧЕЙКА", "ИЗМЕНЁН", "ёмкость", "№" in cp1251.
  const std::string utf8 = "ЗАРЯДНАЯ ЯЧЕЙКА ИЗМЕНЁН ёмкость №5";
  const std::string cp1251 =
      "\xC7\xC0\xD0\xDF\xC4\xCD\xC0\xDF \xDF\xD7\xC5\xC9\xCA\xC0 "
      "\xC8\xC7\xCC\xC5\xCD\xA8\xCD \xB8\xEC\xEA\xEE\xF1\xF2\xFC \xB9"
      "5";
  EXPECT_EQ(Utf8ToCp1251(utf8), cp1251);
  EXPECT_EQ(Cp1251ToUtf8(cp1251), utf8);
}

TEST(Cp1251, MissingCharactersAndMalformedUtf8BecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp1251;
  };
  // Every bad unit counts separately. The overlong NUL gives two '?', and the three-byte surrogate
  // gives three. An embedded NUL passes through as a NUL.
  const Case cases[] = {
      {"a\xE4\xB8\xAD"
       "b",
       "a?b"},                    // U+4E2D: no cp1251 character
      {"\xF0\x9F\x98\x80", "?"},  // U+1F600
      {"\xC3\xA9", "?"},          // é
      {"\xFF"
       "a",
       "?a"},         // not a lead byte
      {"\xD0", "?"},  // cut sequence at the end
      {"\xD0"
       "A",
       "?A"},                   // lead byte without its continuation
      {"\xC0\x80", "??"},       // overlong NUL
      {"\xED\xA0\x80", "???"},  // surrogate
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
}

TEST(Cp1251, FixedBufferNeverCutsACharacter) {
  std::array<char, 4> out{};
  // A four-byte buffer keeps room for the closing NUL, so "ПУСК" stops after three letters and the
  // count returned is 3.
  EXPECT_EQ(Utf8ToCp1251("ПУСК", out), 3u);
  EXPECT_EQ(std::string(out.data()), "\xCF\xD3\xD1");
  std::array<char, 16> wide{};
  EXPECT_EQ(Utf8ToCp1251("СТОП", wide), 4u);
  EXPECT_EQ(std::string(wide.data()), "\xD1\xD2\xCE\xCF");
}

TEST(Cp1251, FieldIsShownUpToItsFirstNul) {
  struct Case {
    std::string field;  // the whole fixed field, NULs included
    std::string shown;
  };
  const Case cases[] = {
      {std::string("010\xC6\xD3\xCA\0\0", 8), "010ЖУК"},
      {std::string("01\xC6\0\xD3\xCA\0\0", 8), "01Ж"},  // nothing after the first NUL
      {"\xB9\xC0\xC1\xC2\xC3\xC4\xC5", "№АБВГДЕ"},      // no NUL: the whole field
      {std::string("\0\xC0", 2), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The span carries the whole field, NULs included, so the converter sees the bytes after the
    // first NUL and must stop there itself.
    EXPECT_EQ(Cp1251FieldToUtf8(std::span<const char>(c.field.data(), c.field.size())), c.shown);
  }
}

}  // namespace
}  // namespace lamp

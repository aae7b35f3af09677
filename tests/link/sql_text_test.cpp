/*
 * Checks the link layer's SQL text helpers: date and time formatting into fixed char buffers, the
 * dotted date-time shown in windows, quoting of values, and the fixed-buffer SqlStatement builder.
 * Moments built with CalendarTime give exact expected texts. The current-time forms are bracketed
 * by two std::time readings, because the second can turn while formatting. One table of quoting
 * cases feeds both the string form and SqlStatement, so the two must agree byte for byte, and
 * QuotedLength must predict the bytes AppendQuoted adds.
 */
#include "link/sql_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/support/calendar_time.h"
#include "tests/support/lamp_room_desktop.h"

namespace lamp {
namespace {

using lamptest::CalendarTime;

// The last case has a five-digit year, which comes out whole as eleven characters, so
// kSqlDateTextSize must hold them and the terminator. Every other field is padded to two digits: 1
// becomes 01, 3 becomes 03.
TEST(SqlDateTime, DateIsYearFirstWithTwoDigitMonthAndDay) {
  struct Case {
    std::tm when;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {CalendarTime(2026, 1, 5, 7, 3, 9), "2026-01-05", "07:03:09"},
      {CalendarTime(2026, 12, 31, 23, 59, 59), "2026-12-31", "23:59:59"},
      {CalendarTime(1999, 10, 10, 0, 0, 0), "1999-10-10", "00:00:00"},
      {CalendarTime(10000, 2, 29, 12, 30, 0), "10000-02-29", "12:30:00"},
  };
  for (const Case& c : cases) {
    std::array<char, kSqlDateTextSize> date{};
    std::array<char, kSqlTimeTextSize> time{};
    FormatSqlDate(date, c.when);
    FormatSqlTime(time, c.when);
    EXPECT_STREQ(date.data(), c.date);
    EXPECT_STREQ(time.data(), c.time);
  }
}

// The texts of now, and the moments just before and after they were taken: either may be
// the one formatted when the second turns in between.
struct NowTexts {
  std::string date;
  std::string time;
  std::time_t before;
  std::time_t after;
};
// Reads the clock once before and once after formatting. The moment the formatters used lies
// between the two readings, so the right text is the one for either reading.
NowTexts FormatNow() {
  std::array<char, kSqlDateTextSize> date{};
  std::array<char, kSqlTimeTextSize> time{};
  const std::time_t before = std::time(nullptr);
  FormatSqlDate(date);
  FormatSqlTime(time);
  // A braced list is evaluated left to right, so the second std::time call runs only after both
  // texts are formatted.
  return {date.data(), time.data(), before, std::time(nullptr)};
}

TEST(SqlDateTime, NowIsTheLocalDateAndTime) {
  const NowTexts now = FormatNow();
  std::array<char, kSqlDateTextSize> date_before{}, date_after{};
  std::array<char, kSqlTimeTextSize> time_before{}, time_after{};
  FormatSqlDate(date_before, LocalTimeOf(now.before));
  FormatSqlDate(date_after, LocalTimeOf(now.after));
  FormatSqlTime(time_before, LocalTimeOf(now.before));
  FormatSqlTime(time_after, LocalTimeOf(now.after));
  // Date and time are checked apart, so a date from the earlier reading and a time from the later
  // one still pass.
  EXPECT_TRUE(now.date == date_before.data() || now.date == date_after.data());
  EXPECT_TRUE(now.time == time_before.data() || now.time == time_after.data());
}

// Five bytes hold four characters and the terminator, so the ten-character date keeps only its
// year.
TEST(SqlDateTime, SmallBufferIsCutAndTerminated) {
  std::array<char, 5> date{};
  FormatSqlDate(date, CalendarTime(2026, 1, 5, 0, 0, 0));
  EXPECT_STREQ(date.data(), "2026");
}

// Day and month are zero-padded but the year is not, so year 999 prints as three digits. The full
// text is 19 characters, so a 19-byte array has no room for the terminator and the result is an
// empty text, not a cut one. Filling the array with x first proves the empty text was written.
TEST(SystemDateTime, ShortDateBlankTimeAndEmptyWhenItDoesNotFit) {
  std::array<char, kDateTimeTextSize> text{};
  FormatSystemDateTime(text, CalendarTime(2026, 12, 10, 8, 5, 9));
  EXPECT_STREQ(text.data(), "10.12.2026 08:05:09");
  FormatSystemDateTime(text, CalendarTime(999, 1, 2, 23, 59, 0));
  EXPECT_STREQ(text.data(), "02.01.999 23:59:00");
  std::array<char, 19> short_text{};
  short_text.fill('x');
  FormatSystemDateTime(short_text, CalendarTime(2026, 12, 10, 8, 5, 9));
  EXPECT_STREQ(short_text.data(), "");
}

// A row's date and time are the lamp room's wall clock, five hours ahead of UTC there: the
// date turns at local midnight, which is 19:00 UTC.
TEST(SqlDateTime, LocalTimeIsTheWallClockOfTheZone) {
  // Every expected text below is this zone's wall clock, so the zone must be in effect before any
  // LocalTimeOf call.
  lamptest::LampRoomZone zone;
  ASSERT_TRUE(zone.InEffect());
  constexpr std::time_t kUtcMidnight = 1796860800;  // 2026-12-10 00:00:00 UTC
  // Each moment is counted from UTC midnight. Adding 18:59:59 gives 23:59:59 local on the same
  // day. Adding 19 hours reaches local midnight of the next day. Going back 5 hours and 1 second
  // lands at 23:59:59 local the day before.
  const struct {
    std::time_t moment;
    const char* date;
    const char* time;
    const char* shown;
  } cases[] = {
      {kUtcMidnight, "2026-12-10", "05:00:00", "10.12.2026 05:00:00"},
      {kUtcMidnight + 18 * 3600 + 59 * 60 + 59, "2026-12-10", "23:59:59", "10.12.2026 23:59:59"},
      {kUtcMidnight + 19 * 3600, "2026-12-11", "00:00:00", "11.12.2026 00:00:00"},
      {kUtcMidnight - 3600, "2026-12-10", "04:00:00", "10.12.2026 04:00:00"},
      {kUtcMidnight - 5 * 3600 - 1, "2026-12-09", "23:59:59", "09.12.2026 23:59:59"},
  };
  for (const auto& c : cases) {
    std::array<char, kSqlDateTextSize> date{};
    std::array<char, kSqlTimeTextSize> time{};
    std::array<char, kDateTimeTextSize> shown{};
    // One broken-down local time feeds all three formatters, so the SQL and dotted texts describe
    // the same moment.
    const std::tm local = LocalTimeOf(c.moment);
    FormatSqlDate(date, local);
    FormatSqlTime(time, local);
    FormatSystemDateTime(shown, local);
    EXPECT_STREQ(date.data(), c.date) << c.moment;
    EXPECT_STREQ(time.data(), c.time) << c.moment;
    EXPECT_STREQ(shown.data(), c.shown) << c.moment;
  }

  // Now, likewise.
  const NowTexts now = FormatNow();
  const lamptest::WallClockText then = lamptest::LampRoomWallClock(now.before);
  const lamptest::WallClockText later = lamptest::LampRoomWallClock(now.after);
  // Unlike the earlier test of now, date and time must both come from the same reading.
  EXPECT_TRUE((now.date == then.date && now.time == then.time) ||
              (now.date == later.date && now.time == later.time))
      << now.date << " " << now.time << ", wall clock " << then.date << " " << then.time;
}

struct QuoteCase {
  std::string value;
  std::string quoted;
};

// A quoted value is the value between double quotes, with a backslash put before each double
// quote, backslash and NUL byte; a NUL becomes a backslash and the digit 0. Single quotes and
// trailing spaces stay as they are. The last case passes its length, because a string built from
// the literal alone would stop at the NUL.
const QuoteCase kQuoteCases[] = {
    {"", R"("")"},
    {"010aaa", R"("010aaa")"},
    {"010aaa  ", R"("010aaa  ")"},
    {"TOLVEX", R"("TOLVEX")"},
    // cp1251 text with every high byte passes untouched.
    {"\xCD\xEE\xE2\xFB\xE9 \xE0\xEA\xEA\xF3\xEC'",
     "\"\xCD\xEE\xE2\xFB\xE9 \xE0\xEA\xEA\xF3\xEC'\""},
    {"it's", R"("it's")"},
    {"a\"b", R"("a\"b")"},
    {"a\\b", R"("a\\b")"},
    {"\\\"", R"("\\\"")"},
    {"end\\", R"("end\\")"},
    {std::string("a\0b", 3), R"("a\0b")"},
};

// The prefix is kept in front, so AppendQuoted must append rather than replace. AppendQueryText
// must give the same quoted text.
TEST(SqlQuoting, AppendQuotedEscapesOnlyQuoteBackslashAndNul) {
  for (const QuoteCase& c : kQuoteCases) {
    std::string statement = "WHERE TABNUM= ";
    AppendQuoted(statement, c.value);
    EXPECT_EQ(statement, "WHERE TABNUM= " + c.quoted) << c.value;
    EXPECT_EQ(QuotedLength(c.value), c.quoted.size()) << c.value;

    std::string server = "x";
    AppendQueryText(server, c.value);
    EXPECT_EQ(server, "x" + c.quoted);
  }
}

// The longest case, the high-byte one, quotes to 14 bytes and the fixed parts add 36, so 50 bytes
// fit in the 64 with the terminator. The largest 64-bit value prints as all 20 digits.
TEST(SqlQuoting, FixedStatementMatchesTheStringForm) {
  for (const QuoteCase& c : kQuoteCases) {
    std::array<char, 64> storage{};
    SqlStatement statement(storage);
    statement.Append("VALUES (");
    statement.AppendQuoted(c.value);
    statement.Append(", ");
    statement.AppendInt(-1);
    statement.Append(", ");
    statement.AppendUnsigned(0xFFFFFFFFFFFFFFFFull);
    statement.Append(");");
    EXPECT_FALSE(statement.overflowed());
    EXPECT_EQ(statement.view(), "VALUES (" + c.quoted + ", -1, 18446744073709551615);");
    // A NUL in a value is written as a backslash and 0, so no raw terminator sits inside and
    // strlen reaches the full size.
    EXPECT_EQ(std::strlen(statement.c_str()), statement.size());  // no raw NUL inside
  }
}

// Sixteen bytes hold 15 characters and the terminator. The quoted value needs 12 bytes after the 7
// of SELECT and its space, 19 in all, so it is refused whole rather than cut. The overflow then
// sticks: the later 1 would fit but is not added.
TEST(SqlQuoting, OverflowKeepsACleanPrefixAndIsReported) {
  std::array<char, 16> storage{};
  SqlStatement statement(storage);
  statement.Append("SELECT ");
  statement.AppendQuoted("0123456789");  // 12 bytes quoted: does not fit after 7
  statement.Append("1");
  EXPECT_TRUE(statement.overflowed());
  EXPECT_EQ(statement.view(), "SELECT ");
  EXPECT_STREQ(statement.c_str(), "SELECT ");

  // Clear drops both the text and the flag. A plain Append that does not fit is cut to the 15
  // characters that do, unlike AppendQuoted, which adds all or nothing.
  statement.Clear();
  EXPECT_FALSE(statement.overflowed());
  statement.Append("0123456789ABCDEFGH");
  EXPECT_TRUE(statement.overflowed());
  EXPECT_EQ(statement.view(), "0123456789ABCDE");
}

TEST(SqlQuoting, IntegersAreSignedDecimal) {
  std::array<char, 64> storage{};
  SqlStatement statement(storage);
  statement.AppendInt(0);
  statement.Append(",");
  // The lowest int32 is written as a difference because 2147483648 on its own does not fit in int.
  // It must still print with every digit.
  statement.AppendInt(-2147483647 - 1);
  statement.Append(",");
  statement.AppendInt(21845);
  EXPECT_EQ(statement.view(), "0,-2147483648,21845");
}

}  // namespace
}  // namespace lamp

/*
 * Pins the byte layout of the command, status and battery datagrams, their ids and the two link
 * ports. Each field list must tile its datagram with no gap or overlap. Each accessor must write a
 * little-endian word at its own offset and touch no other byte. The remaining tests cover the
 * individual-number text, reads and writes past a buffer's end, and the 32-bit time field: local
 * seconds since 1899-12-30 that wrap in February 2036.
 */
#include "link/datagrams.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/calendar_time.h"
#include "tests/support/lamp_room_desktop.h"

namespace lamp {
namespace {

struct Field {
  const char* name;
  std::size_t offset;
  std::size_t width;
};

// Fields must follow each other without gap or overlap and fill the datagram exactly.
void ExpectCoversEveryByte(const std::vector<Field>& fields, std::size_t size) {
  std::size_t next = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(f.offset, next) << f.name;
    next = f.offset + f.width;
  }
  EXPECT_EQ(next, size);
}

TEST(DatagramLayout, CommandDatagramOffsets) {
  using D = CommandDatagram;
  EXPECT_EQ(D::kSize, 204u);
  ExpectCoversEveryByte({{"magic", D::kMagic, 4},
                         {"IndNum", D::kIndNum, 6},
                         {"terminator", D::kTerminator, 1},
                         {"reserved", D::kReservedByte, 1},
                         {"FabNum", D::kFabNum, 8},
                         {"number kind", D::kNumberKind, 4},
                         {"reserved", D::kReserved24, 4},
                         {"command code", D::kCommandCode, 4},
                         {"P1", D::kP1, 4},
                         {"P2", D::kP2, 4},
                         {"P3", D::kP3, 4},
                         {"mode copy", D::kModeCopy, 4 * D::kModeCopyCount},
                         {"values", D::kValues, 4 * D::kValueCount},
                         {"target word", D::kTargetWord, 4},
                         {"reserved", D::kReserved200, 4}},
                        D::kSize);
  EXPECT_EQ(D::kCommandCode, 28u);
  // Mode copies run from 44 to 68, six words. Values run from 68 to 196, 32 words, and the target
  // word fills 196..199.
  EXPECT_EQ(D::kModeCopy, 44u);
  EXPECT_EQ(D::kValues, 68u);
  EXPECT_EQ(D::kTargetWord, 196u);
  // Value i sits at 68 + 4·i: index 15 gives 128 and index 23 gives 160.
  EXPECT_EQ(D::ValueOffset(15), 128u);
  EXPECT_EQ(D::ValueOffset(23), 160u);
}

TEST(DatagramLayout, StatusDatagramOffsets) {
  using D = StatusDatagram;
  EXPECT_EQ(D::kSize, 220u);
  ExpectCoversEveryByte({{"id", D::kId, 4},
                         {"IndNum", D::kIndNum, 6},
                         {"terminator", D::kTerminator, 1},
                         {"reserved", D::kReservedByte, 1},
                         {"factory number", D::kFabNum, 8},
                         {"reserved", D::kReserved20, 4},
                         {"station number", D::kStationNumber, 4},
                         {"time", D::kTime, 4},
                         {"state", D::kState, 4},
                         {"mode-error bits", D::kModeErrorBits, 4},
                         {"fault bits", D::kFaultBits, 4},
                         {"spare word", D::kSpareWord, 4},
                         {"event code", D::kEventCode, 4},
                         {"voltage", D::kVoltage, 4},
                         {"current", D::kCurrent, 4},
                         {"minutes", D::kMinutes, 4},
                         {"cycle mode", D::kCycleMode, 4},
                         {"first counter", D::kFirstCounter, 4},
                         {"second counter", D::kSecondCounter, 4},
                         {"answer command", D::kAnswerCommand, 4},
                         {"answer frame type", D::kAnswerFrameType, 4},
                         {"first version word", D::kFirstVersionWord, 4},
                         {"second version word", D::kSecondVersionWord, 4},
                         {"UPW", D::kUPW, 4},
                         {"UZR", D::kUZR, 4},
                         {"U5V", D::kU5V, 4},
                         {"GR", D::kGR, 4},
                         {"reserved", D::kReserved108, D::kReserved108Length}},
                        D::kSize);
  // The status layout has 24 words of four bytes from 12 (fab number) to 108. The reserved tail
  // fills 108..219.
  EXPECT_EQ(D::kEventCode, 48u);
  EXPECT_EQ(D::kAnswerCommand, 76u);
  EXPECT_EQ(D::kGR, 104u);
}

TEST(DatagramLayout, BatteryDatagramOffsets) {
  using D = BatteryDatagram;
  EXPECT_EQ(D::kSize, 92u);
  ExpectCoversEveryByte({{"id", D::kId, 4},
                         {"IndNum", D::kIndNum, 6},
                         {"terminator", D::kTerminator, 1},
                         {"reserved", D::kReserved11, D::kReserved11Length},
                         {"spare word", D::kSpareWord, 4},
                         {"reserved", D::kReserved24, 4},
                         {"data", D::kData, D::kDataLength}},
                        D::kSize);
  // Data fills 28..91, 64 bytes, the rest of the 92-byte datagram.
  EXPECT_EQ(D::kData, 28u);
}

TEST(DatagramLayout, IdsAndPorts) {
  EXPECT_EQ(IdCommand, 0xA5B7u);
  EXPECT_EQ(IdCellStatus, 0xA5B6u);
  EXPECT_EQ(IdPing, 0xA5CCu);
  EXPECT_EQ(IdCommandAnswer, 0xA511u);
  EXPECT_EQ(IdModeRecord, 0xA5BBu);
  EXPECT_EQ(IdCapacityData, 0xA5CBu);
  EXPECT_EQ(IdChargeData, 0xA5DBu);
  EXPECT_EQ(ServerLinkPort, 4010);
  EXPECT_EQ(WorkstationLinkPort, 4011);
}

// Each setter writes its value little-endian at its offset and nothing else.
template <typename D>
struct Accessor {
  const char* name;
  std::size_t offset;
  std::function<void(D&, std::uint32_t)> set;
  std::function<std::uint32_t(const D&)> get;
};

template <typename D>
void ExpectAccessorsWriteTheirOffset(const std::vector<Accessor<D>>& accessors) {
  for (const Accessor<D>& a : accessors) {
    // Each check starts from a fresh datagram. Every byte outside the four written must read zero,
    // so the test relies on a new D being all zeros.
    D d;
    // 0x11223344 has four different bytes, so a byte written in the wrong order shows.
    a.set(d, 0x11223344u);
    for (std::size_t i = 0; i < D::kSize; ++i) {
      std::uint8_t expected = 0;
      if (i >= a.offset && i < a.offset + 4) {
        // Little-endian order puts 0x44 at the offset, then 0x33, 0x22 and 0x11. For example, i =
        // offset + 2 gives 0x44 − 0x22 = 0x22.
        expected = static_cast<std::uint8_t>(0x44 - 0x11 * (i - a.offset));
      }
      EXPECT_EQ(d.bytes[i], expected) << a.name << " byte " << i;
    }
    EXPECT_EQ(a.get(d), 0x11223344u) << a.name;
  }
}

// Builds an Accessor from a field name. The name is stringified for messages, the setter calls
// set_<field>, and the getter calls <field>() and casts it to uint32.
#define ACCESSOR(D, field, offset)                                                                \
  Accessor<D> {                                                                                   \
#field, offset,                                                                               \
        [](D & d,                                                                                 \
           std::uint32_t                                                                          \
               v) { d.set_##field(v); },                                                          \
                                      [](const D&                                                 \
                                             d) { return static_cast<std::uint32_t>(d.field()); } \
  }

TEST(DatagramAccess, StatusDatagramFields) {
  using D = StatusDatagram;
  ExpectAccessorsWriteTheirOffset<D>({
      ACCESSOR(D, id, 0),
      ACCESSOR(D, station_number, 24),
      ACCESSOR(D, time, 28),
      ACCESSOR(D, state, 32),
      ACCESSOR(D, mode_error_bits, 36),
      ACCESSOR(D, fault_bits, 40),
      ACCESSOR(D, spare_word, 44),
      ACCESSOR(D, event_code, 48),
      ACCESSOR(D, voltage, 52),
      ACCESSOR(D, current, 56),
      ACCESSOR(D, minutes, 60),
      ACCESSOR(D, cycle_mode, 64),
      ACCESSOR(D, first_counter, 68),
      ACCESSOR(D, second_counter, 72),
      ACCESSOR(D, answer_command, 76),
      ACCESSOR(D, answer_frame_type, 80),
      ACCESSOR(D, first_version_word, 84),
      ACCESSOR(D, second_version_word, 88),
      ACCESSOR(D, upw, 92),
      ACCESSOR(D, uzr, 96),
      ACCESSOR(D, u5v, 100),
      ACCESSOR(D, gr, 104),
  });
  D d;
  // −20 is stored as two's complement 0xFFFFFFEC, low byte first: byte 104 is 0xEC and byte 107 is
  // 0xFF. gr() must give it back signed.
  d.set_gr(-20);
  EXPECT_EQ(d.gr(), -20);
  EXPECT_EQ(d.bytes[104], 0xEC);
  EXPECT_EQ(d.bytes[107], 0xFF);
  // The eight-byte factory number is little-endian at 12..19, so byte 12+i holds i+1.
  d.set_fab_num(0x0807060504030201ull);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d.bytes[12 + i], i + 1);
  EXPECT_EQ(d.fab_num(), 0x0807060504030201ull);
}

TEST(DatagramAccess, CommandDatagramFields) {
  using D = CommandDatagram;
  ExpectAccessorsWriteTheirOffset<D>({
      ACCESSOR(D, magic, 0),
      ACCESSOR(D, number_kind, 20),
      ACCESSOR(D, command_code, 28),
      ACCESSOR(D, p1, 32),
      ACCESSOR(D, p2, 36),
      ACCESSOR(D, p3, 40),
      ACCESSOR(D, target_word, 196),
  });
  D d;
  // Value i lands at 68 + 4·i, so value 1 is at byte 72 and value 31 at 192. Mode copy 5, 0xA5, is
  // at 44 + 20 = 64.
  for (std::size_t i = 0; i < D::kValueCount; ++i) d.set_value(i, static_cast<std::uint32_t>(i));
  for (std::size_t i = 0; i < D::kModeCopyCount; ++i) d.set_mode_copy(i, 0xA0 + i);
  d.set_value(D::kValueCount, 0xFFFFFFFF);  // past the list: ignored
  d.set_mode_copy(D::kModeCopyCount, 0xFFFFFFFF);
  EXPECT_EQ(d.bytes[44], 0xA0);
  EXPECT_EQ(d.bytes[64], 0xA5);
  EXPECT_EQ(d.bytes[68], 0);
  EXPECT_EQ(d.bytes[72], 1);
  EXPECT_EQ(d.bytes[192], 31);
  // The target word still reads zero, showing that the out-of-range set_value left byte 196
  // untouched.
  EXPECT_EQ(d.target_word(), 0u);
  EXPECT_EQ(d.value(31), 31u);
  // An all-ones factory number fills only 12..19. The number kind at 20 and byte 11 before it stay
  // zero.
  d.set_fab_num(0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(d.u32(D::kNumberKind), 0u);
  EXPECT_EQ(d.bytes[11], 0);
}

TEST(DatagramAccess, BatteryDatagramFields) {
  using D = BatteryDatagram;
  ExpectAccessorsWriteTheirOffset<D>({
      ACCESSOR(D, id, 0),
      ACCESSOR(D, spare_word, 20),
  });
  D d;
  // data() starts at byte 28: index 0 is byte 28 and index 63 is byte 91, the datagram's last
  // byte.
  d.data()[0] = 0x11;
  d.data()[63] = 0x22;
  EXPECT_EQ(d.bytes[28], 0x11);
  EXPECT_EQ(d.bytes[91], 0x22);
  d.data()[D::kCapacityDischargeCurrent] = 0x34;
  d.data()[D::kCapacityDischargeCurrent + 1] = 0x12;
  // data_u16 reads little-endian, 0x34 then 0x12, giving 0x1234. Byte 30 shows the field's index
  // in the data is 2.
  EXPECT_EQ(d.data_u16(D::kCapacityDischargeCurrent), 0x1234);
  EXPECT_EQ(d.bytes[30], 0x34);
}

TEST(DatagramAccess, IndividualNumber) {
  // Filling with 0xEE shows which bytes the setter writes. It writes 4..10 only: the text, then
  // zeros through the terminator at 10. Bytes 3 and 11 keep 0xEE.
  StatusDatagram d;
  d.bytes.fill(0xEE);
  d.set_ind_num_text("010a");  // four characters: two zero bytes after them
  EXPECT_EQ(std::string(d.data() + 4, 7), std::string("010a\0\0\0", 7));
  EXPECT_EQ(d.ind_num(), "010a");
  EXPECT_EQ(d.bytes[3], 0xEE);
  EXPECT_EQ(d.bytes[11], 0xEE);

  // Longer text is cut to six characters, and the terminator is still written as zero.
  d.set_ind_num_text("0123456789");  // cut to six
  EXPECT_EQ(d.ind_num(), "012345");
  EXPECT_EQ(d.bytes[10], 0);

  // Exactly six bytes, an early NUL and what follows it included.
  const char six[6] = {'A', 'B', '\0', 'x', 'y', 'z'};
  // The raw form copies all six bytes, the early NUL and what follows it included. Reading stops
  // at that NUL and gives "AB".
  d.set_ind_num_bytes(six);
  EXPECT_EQ(std::string(d.data() + 4, 7), std::string("AB\0xyz\0", 7));
  EXPECT_EQ(d.ind_num(), "AB");

  // A full number reads as its six bytes even without the terminator.
  d.set_ind_num_text("010aaa");
  // Reading never goes past six bytes, so a nonzero terminator byte does not join the number.
  d.bytes[10] = 'Q';
  EXPECT_EQ(d.ind_num(), "010aaa");

  CommandDatagram c;
  c.set_ind_num_text("");
  EXPECT_EQ(c.ind_num(), "");
}

TEST(DatagramAccess, FieldsPastTheEndReadZeroAndAreNotWritten) {
  std::array<std::uint8_t, 6> shortBuffer{1, 2, 3, 4, 5, 6};
  // A word at offset 4 would need bytes 4..7 of a six-byte buffer, so it reads zero. Offset 2
  // reads 2..5, low byte first, as 0x06050403.
  EXPECT_EQ(ReadU32(shortBuffer, 4), 0u);
  EXPECT_EQ(ReadU32(shortBuffer, 2), 0x06050403u);
  // Bytes 3..6 do not all fit, so nothing is written and byte 3 keeps 4. An offset of SIZE_MAX
  // must not wrap around into the buffer, and a buffer too short for bytes 4..9 has no number.
  WriteU32(shortBuffer, 3, 0xFFFFFFFF);
  EXPECT_EQ(shortBuffer[3], 4);
  EXPECT_EQ(ReadU16(shortBuffer, static_cast<std::size_t>(-1)), 0);
  EXPECT_EQ(ReadIndNum(shortBuffer), "");
}

using lamptest::CalendarTime;

TEST(DatagramTime, SecondsSince1899WrapAt2036) {
  struct Case {
    std::tm local;
    std::uint32_t seconds;
  };
  // Day 0 is 1899-12-30. March 1, 1900 is 61 days later: 2 in December, 31 in January and 28 in
  // February. The last second before 2^32, 2036-02-05 06:28:15, gives 0xFFFFFFFF, and the next
  // second wraps to 0.
  const Case cases[] = {
      {CalendarTime(1899, 12, 30, 0, 0, 0), 0u},
      {CalendarTime(1899, 12, 31, 0, 0, 1), 86401u},
      {CalendarTime(1900, 3, 1, 0, 0, 0), 61u * 86400u},  // 1900 is no leap year
      {CalendarTime(1970, 1, 1, 0, 0, 0), 25569u * 86400u},
      {CalendarTime(2026, 12, 10, 8, 15, 2), 46366u * 86400u + 8 * 3600 + 15 * 60 + 2},
      {CalendarTime(2036, 2, 5, 6, 28, 15), 0xFFFFFFFFu},
      {CalendarTime(2036, 2, 5, 6, 28, 16), 0u},
      {CalendarTime(2036, 2, 5, 6, 28, 17), 1u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatagramTimeOf(c.local), c.seconds) << c.local.tm_year + 1900;
  }
}

// Fields outside their ranges carry over as mktime has them, and none overflows.
TEST(DatagramTime, FieldsOutOfRangeCarryOver) {
  // Month 13 of 2025 is January 2026, and month 0 is the December before. Day 0 is the last day of
  // the previous month, and hour 25 is 01:00 the next day.
  EXPECT_EQ(DatagramTimeOf(CalendarTime(2025, 13, 1, 0, 0, 0)),
            DatagramTimeOf(CalendarTime(2026, 1, 1, 0, 0, 0)));
  EXPECT_EQ(DatagramTimeOf(CalendarTime(2026, 0, 1, 0, 0, 0)),
            DatagramTimeOf(CalendarTime(2025, 12, 1, 0, 0, 0)));
  EXPECT_EQ(DatagramTimeOf(CalendarTime(2026, 3, 0, 0, 0, 0)),
            DatagramTimeOf(CalendarTime(2026, 2, 28, 0, 0, 0)));
  EXPECT_EQ(DatagramTimeOf(CalendarTime(2026, 1, 1, 25, 0, 0)),
            DatagramTimeOf(CalendarTime(2026, 1, 2, 1, 0, 0)));
  // Extreme fields have no expected value. The call only must not overflow.
  std::tm extreme = CalendarTime(2026, 1, 1, 0, 0, 0);
  extreme.tm_mon = std::numeric_limits<int>::max();
  extreme.tm_mday = std::numeric_limits<int>::min();
  extreme.tm_year = std::numeric_limits<int>::max();
  (void)DatagramTimeOf(extreme);  // the sanitizers watch for overflow
}

// A moment of the system clock goes through the local calendar: the field counts local
// seconds, so it wraps at 06:28:16 local time whatever the zone.
TEST(DatagramTime, MomentsCountLocalSecondsAndWrapIn2036) {
  auto moment = [](int year, int month, int day, int hour, int minute, int second) {
    std::tm t = CalendarTime(year, month, day, hour, minute, second);
    // A tm_isdst of −1 lets mktime decide daylight saving itself.
    t.tm_isdst = -1;
    return std::mktime(&t);
  };
  // 46366 days of 86400 seconds plus 8 hours give 4006022400 + 28800 = 4006051200.
  EXPECT_EQ(DatagramTimeAt(moment(2026, 12, 10, 8, 0, 0)), 4006051200u);
  EXPECT_EQ(DatagramTimeAt(moment(1970, 1, 1, 0, 0, 0)), 25569u * 86400u);
  EXPECT_EQ(DatagramTimeAt(moment(2036, 2, 5, 6, 28, 15)), 0xFFFFFFFFu);
  EXPECT_EQ(DatagramTimeAt(moment(2036, 2, 5, 6, 28, 16)), 0u);
  // 06:30:00 is 1 minute 44 seconds past the wrap, so the field reads 104.
  EXPECT_EQ(DatagramTimeAt(moment(2036, 2, 5, 6, 30, 0)), 104u);
}

// Five hours east of UTC, a moment's field counts the wall clock's seconds there.
TEST(DatagramTime, MomentsCountTheSecondsOfTheZonesWallClock) {
  lamptest::LampRoomZone zone;
  // The test only makes sense with the five-hours-east zone in force, so it stops if that zone
  // could not be set.
  ASSERT_TRUE(zone.InEffect());
  constexpr std::time_t kUtcMidnight = 1796860800;  // 2026-12-10 00:00:00 UTC
  // 2036-02-05 06:28:16 UTC: 2^32 seconds after the field's 1899-12-30, 25569 days before 1970.
  constexpr std::time_t kUtcWrap = 4294967296LL - 25569LL * 86400;
  constexpr std::time_t kHours5 = 5 * 3600;
  // 03:00 UTC is 08:00 in the zone, so the field equals that of the local 08:00 case above.
  EXPECT_EQ(DatagramTimeAt(kUtcMidnight + 3 * 3600), 4006051200u);            // 08:00 there
  EXPECT_EQ(DatagramTimeAt(kUtcMidnight - kHours5), 4006051200u - 8 * 3600);  // its midnight
  // Local time is five hours ahead, so the local field wraps five hours before the UTC moment of
  // the wrap.
  EXPECT_EQ(DatagramTimeAt(kUtcWrap - kHours5 - 1), 0xFFFFFFFFu);
  EXPECT_EQ(DatagramTimeAt(kUtcWrap - kHours5), 0u);
}

TEST(DatagramTime, BackToTheLocalCalendar) {
  // The cases cover the field's day 0, the leap day of 2000, an ordinary moment, and the last
  // second before the wrap.
  const std::tm cases[] = {
      CalendarTime(1899, 12, 30, 0, 0, 0), CalendarTime(2000, 2, 29, 23, 59, 59),
      CalendarTime(2026, 12, 10, 8, 15, 2), CalendarTime(2036, 2, 5, 6, 28, 15)};
  for (const std::tm& c : cases) {
    const std::tm back = LocalTimeOfDatagram(DatagramTimeOf(c));
    EXPECT_EQ(back.tm_year, c.tm_year);
    EXPECT_EQ(back.tm_mon, c.tm_mon);
    EXPECT_EQ(back.tm_mday, c.tm_mday);
    EXPECT_EQ(back.tm_hour, c.tm_hour);
    EXPECT_EQ(back.tm_min, c.tm_min);
    EXPECT_EQ(back.tm_sec, c.tm_sec);
  }
  const std::tm thursday = LocalTimeOfDatagram(DatagramTimeOf(CalendarTime(2026, 12, 10, 0, 0, 0)));
  // tm counts weekdays from Sunday, so 4 is Thursday. tm_yday is zero-based: 334 days before
  // December, plus 9, gives 343 in the non-leap 2026.
  EXPECT_EQ(thursday.tm_wday, 4);
  EXPECT_EQ(thursday.tm_yday, 343);
}

}  // namespace
}  // namespace lamp

#pragma once
// The lamp room's desktop as the tests set it up: a Russian locale, whose numbers have a
// decimal comma, and a zone five hours east of UTC. scripts/setup makes the locale; a test
// that needs it fails where the machine lacks it. The zone is a POSIX TZ text, which needs no
// zone database.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lamptest {

inline constexpr char kRussianLocale[] = "ru_RU.UTF-8";

// The machine has the Russian locale, and it writes numbers with a comma.
inline ::testing::AssertionResult RussianLocaleAvailable() {
  const locale_t russian = newlocale(LC_ALL_MASK, kRussianLocale, static_cast<locale_t>(0));
  if (russian == static_cast<locale_t>(0)) {
    return ::testing::AssertionFailure()
           << "the locale " << kRussianLocale << " is missing: run scripts/setup as root";
  }
  const std::string point = nl_langinfo_l(RADIXCHAR, russian);
  freelocale(russian);
  if (point != ",") {
    return ::testing::AssertionFailure()
           << kRussianLocale << " writes numbers with \"" << point << "\", not a comma";
  }
  return ::testing::AssertionSuccess();
}

// UTC+5 all year round, as the Urals keep it.
inline constexpr char kLampRoomZone[] = "<+05>-5";
inline constexpr long kLampRoomUtcOffset = 5 * 3600;

// The process keeps the lamp room's local time while this lives, and the zone it had after.
class LampRoomZone {
 public:
  LampRoomZone() {
    if (const char* zone = std::getenv("TZ")) previous_ = zone;
    setenv("TZ", kLampRoomZone, 1);
    tzset();
  }
  ~LampRoomZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LampRoomZone(const LampRoomZone&) = delete;
  LampRoomZone& operator=(const LampRoomZone&) = delete;

  // The C library places moments in the zone: their offset from UTC is the zone's, not 0.
  static ::testing::AssertionResult InEffect() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
      return ::testing::AssertionFailure() << "no local time";
    }
    if (local.tm_gmtoff != kLampRoomUtcOffset) {
      return ::testing::AssertionFailure()
             << "local time is " << local.tm_gmtoff << " s off UTC, not " << kLampRoomUtcOffset;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::optional<std::string> previous_;
};

// The lamp room's wall clock at `moment`, worked out from UTC and the zone's offset alone:
// "yyyy-mm-dd" and "hh:mm:ss".
struct WallClockText {
  std::string date;
  std::string time;
};
inline WallClockText LampRoomWallClock(std::time_t moment) {
  const std::time_t shifted = moment + kLampRoomUtcOffset;
  std::tm t{};
  gmtime_r(&shifted, &t);
  char date[32];
  char time[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return {date, time};
}

}  // namespace lamptest

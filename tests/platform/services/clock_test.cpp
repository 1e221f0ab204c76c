// The real clock against the C library's own local time, in time zones fixed for the
// test: far from UTC in either direction, and with a date that differs from UTC's.
#include "platform/services/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for the test and puts the old value back afterwards.
class FixedZone {
  public:
    explicit FixedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~FixedZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    FixedZone(const FixedZone&) = delete;
    FixedZone& operator=(const FixedZone&) = delete;

  private:
    std::optional<std::string> old_;
};

LocalTime from_parts(const std::tm& t) {
    return {t.tm_hour, t.tm_min, t.tm_sec, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900};
}

bool same(const LocalTime& a, const LocalTime& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.month == b.month &&
           a.day == b.day && a.year == b.year;
}

std::string text(const LocalTime& t) {
    return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
           " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
           std::to_string(t.second);
}

TEST(LocalClock, TellsTheLocalTimeOfTheZoneInForce) {
    // POSIX zone rules, which need no time zone database: 5:45 ahead of UTC, 11 hours
    // behind it, and 14 ahead (so the date is another day than UTC's half of the time).
    for (const char* zone : {"NPT-5:45", "SST11", "LINT-14", "UTC0"}) {
        SCOPED_TRACE(zone);
        const FixedZone fixed(zone);
        LocalClock clock;
        // A second may turn between the readings: the clock's must be one of the two.
        const std::time_t before = std::time(nullptr);
        const LocalTime got = clock.now();
        const std::time_t after = std::time(nullptr);
        std::tm first{}, second{};
        ASSERT_NE(localtime_r(&before, &first), nullptr);
        ASSERT_NE(localtime_r(&after, &second), nullptr);
        EXPECT_TRUE(same(got, from_parts(first)) || same(got, from_parts(second)))
            << "the clock says " << text(got) << ", the C library " << text(from_parts(first));
    }
}

}  // namespace

#include "platform/services/clock.h"

#include <ctime>

LocalTime LocalClock::now() {
    const std::time_t t = std::time(nullptr);
    std::tm parts{};
    // A clock the C library cannot convert leaves the fixed start of LocalTime.
    if (t == static_cast<std::time_t>(-1) || localtime_r(&t, &parts) == nullptr) return {};
    return {parts.tm_hour,    parts.tm_min,  parts.tm_sec,
            parts.tm_mon + 1, parts.tm_mday, parts.tm_year + 1900};
}

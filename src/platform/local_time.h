// The time of day and the date, as the clock tells them.
#pragma once

struct LocalTime {
    int hour = 0, minute = 0, second = 0;
    int month = 1, day = 1, year = 1970;
};

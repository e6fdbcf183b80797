// The calendar of the daily files' dates. A daily file keeps a day as a whole
// YYMMDD number: years 70 to 99 stand for 1970 to 1999, 00 to 69 for 2000 to
// 2069.
#pragma once

#include <optional>

namespace qv {

// The year a two-digit year of a daily file stands for.
int full_year(int yy);

// Whether the year, month and day name a day of the Gregorian calendar.
bool is_calendar_day(int year, int month, int day);

// The day a daily file's date stands for, as one whole number YYYYMMDD: a
// whole YYMMDD number of a real calendar day; none otherwise.
std::optional<int> day_of_yymmdd(float yymmdd);

// Days since 1970-01-01 (a Thursday) of a day YYYYMMDD.
long days_since_1970(int yyyymmdd);

}  // namespace qv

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
// The day YYYYMMDD that many days after 1970-01-01.
int day_of_days_since_1970(long days);
// 0 for a Monday to 6 for a Sunday.
int weekday_of(int yyyymmdd);

// The periods traders make levels for: a day; a week, Monday to Friday, a
// day dated a Saturday or a Sunday counting with the following Monday; a
// calendar month.
enum class TradingPeriod { Day, Week, Month };

// One period of a kind, numbered so that later periods have larger numbers
// and the next period is the number after: a day and a week by days since
// 1970 (a week by its Monday's), a month by months since January 1970.
struct PeriodOf {
  TradingPeriod kind = TradingPeriod::Day;
  long number = 0;
  friend bool operator==(const PeriodOf&, const PeriodOf&) = default;
};

// The period a day YYYYMMDD counts in.
PeriodOf period_of(TradingPeriod kind, int yyyymmdd);
// The period after: the next weekday, the next week, the next month.
PeriodOf next_period(PeriodOf p);
// Its first calendar day (a week's Monday, a month's first) and its last
// weekday (a week's Friday, a month's last Monday to Friday; a day itself),
// as YYYYMMDD.
int first_day_of(PeriodOf p);
int last_weekday_of(PeriodOf p);
// Its first weekday, as a trader names the period: a month that begins on a
// Saturday or a Sunday is named from its first Monday.
int first_weekday_of(PeriodOf p);
// Whether a period whose latest day held is `last_day` is over: the file
// holds a later day, or that day falls on or after the period's last
// weekday (a week whose Friday was a holiday stays open until Monday's day
// comes).
bool period_complete(PeriodOf p, int last_day, bool later_day_held);

}  // namespace qv

// Trading days as the daily files keep them (a YYMMDD number) and as other
// programs write them (2026-03-05, 20260305, 05/03/2026, 03/05/2026, 5.3.26,
// 05-Mar-2026, Mar 5, 2026, 2026-03-05T00:00:00, 260305).
// A daily file has two-digit years: 70 to 99 stand for 1970 to 1999, 00 to 69
// for 2000 to 2069, so only days of those years can be stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "marketdata/calendar.h"

namespace qv::data {

inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 2069;

// A calendar day as one whole number YYYYMMDD, which orders days correctly
// across the turn of the century (unlike YYMMDD).
using DayNumber = int;

// The date forms a CSV file may be read in. Without one given, a file's
// dates are YYYY-MM-DD, YYYY/MM/DD, YYYYMMDD, six-digit YYMMDD, or day,
// month and year with "/" or "." between them, whose order the whole file
// settles (the year in four digits or in two, read as the daily files read
// them). A named form reads that form only:
//   DMY     DD/MM/YYYY (or with "." or "-", or a two-digit year)
//   MDY     MM/DD/YYYY (the same ways)
//   YMD     YYYY-MM-DD (or with "/" or "."), YYYYMMDD
//   YYMMDD  a whole number, 910612; five digits are a YYMMDD that lost its
//           leading zero (50612 is 2005-06-12)
enum class DateFormat { Any, DMY, MDY, YMD, YYMMDD };

// "DMY", "mdy", ... as a form; none for another name.
std::optional<DateFormat> date_format_named(std::string_view name);

// How the dates of a file without a named form are read: its day/month
// order, once settled.
struct DateRule {
  DateFormat format = DateFormat::Any;
  bool day_first = false;  // for Any: day, month and year with "/" or "."
};

// What one date field tells of the day/month order of a file: a first
// number above 12 shows the day comes first, a second above 12 the month;
// two different numbers up to 12 could be either; anything else tells
// nothing.
enum class OrderHint { None, Either, DayFirst, MonthFirst };
OrderHint order_hint(std::string_view text);

struct DateReading {
  std::optional<DayNumber> day;  // set when the text is a day that can be stored
  std::string problem;           // otherwise why not, for the user
  const char* reason = "";       // the kind of problem, shared by rows alike
};

// A date field of a CSV row read by `rule` (month and day may drop a
// leading zero where a separator follows them). Whatever the rule, a month
// named in English is read too (03-Jan-2025, 3 Jan 25, Jan 3, 2025,
// 2025-Jan-03), and a time of midnight behind a date is left off
// ("2025-01-03T00:00:00", "1/3/2025 0:00", "1/3/2025 12:00:00 AM"); any
// other time of day is refused. Day, month and year with "-" between them
// are refused without a named form, saying which form reads them.
DateReading read_csv_date(std::string_view text, DateRule rule = {});

// The day a daily file's date stands for (marketdata/calendar.h).
using ::qv::day_of_yymmdd;
// The daily file's number for a day of 1970 to 2069.
float yymmdd_of(DayNumber day);
// 1991-06-12.
std::string iso_date(DayNumber day);
// The weekdays (Monday to Friday) after `from` and before `to`.
long weekdays_between(DayNumber from, DayNumber to);
// More weekdays than this between two days one after the other in a daily
// file is a gap that looks wrong: the days of a week or more left out, or
// dates read in another order than meant (DDMMYY taken for YYMMDD).
inline constexpr long kWeekdaysOfAGap = 5;
// The weekdays between two days, either first, where they are more than
// kWeekdaysOfAGap; 0 otherwise.
long gap_between(DayNumber a, DayNumber b);

}  // namespace qv::data

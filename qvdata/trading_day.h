// Trading days as the daily files keep them (a YYMMDD number) and as other
// programs write them (2026-03-05, 20260305, 03/05/2026, 260305). A daily
// file has two-digit years: 70 to 99 stand for 1970 to 1999, 00 to 69 for
// 2000 to 2069, so only days of those years can be stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::data {

inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 2069;

// A calendar day as one whole number YYYYMMDD, which orders days correctly
// across the turn of the century (unlike YYMMDD).
using DayNumber = int;

struct DateReading {
  std::optional<DayNumber> day;  // set when the text is a day that can be stored
  std::string problem;           // otherwise why not, for the user
};

// A date field of a CSV row: YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY or YYMMDD
// (month and day may drop a leading zero where a separator follows them;
// YYMMDD may have lost its leading zero, as 50612 for 2005-06-12).
DateReading read_csv_date(std::string_view text);

// The day a daily file's date stands for: a whole YYMMDD number of a real
// calendar day; none otherwise.
std::optional<DayNumber> day_of_yymmdd(float yymmdd);
// The daily file's number for a day of 1970 to 2069.
float yymmdd_of(DayNumber day);
// 1991-06-12.
std::string iso_date(DayNumber day);

}  // namespace qv::data

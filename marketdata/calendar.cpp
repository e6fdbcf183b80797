// The daily files' dates on the Gregorian calendar.
#include "marketdata/calendar.h"

namespace qv {

namespace {
// Turns a daily file's YYMMDD float into a checked YYYYMMDD day and counts days from 1970-01-01. A
// date passes its range and whole-number test first, then has its century added, then is checked
// against the month's length. The day count makes no such check, so it takes days already known to
// be real.
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

int full_year(int yy) { return yy >= 70 ? 1900 + yy : 2000 + yy; }

bool is_calendar_day(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= (month == 2 && is_leap(year) ? 29 : kDays[month - 1]);
}

std::optional<int> day_of_yymmdd(float yymmdd) {
  if (!(yymmdd >= 0 && yymmdd <= 991231) ||
      static_cast<float>(static_cast<int>(yymmdd)) != yymmdd) {
    return std::nullopt;
  }
  const int v = static_cast<int>(yymmdd);
  const int y = full_year(v / 10000);
  const int m = v / 100 % 100;
  const int d = v % 100;
  if (!is_calendar_day(y, m, d)) return std::nullopt;
  return y * 10000 + m * 100 + d;
}

long days_since_1970(int yyyymmdd) {
  long y = yyyymmdd / 10000;
  const long m = yyyymmdd / 100 % 100;
  const long d = yyyymmdd % 100;
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Months are counted from March, so a leap day falls at the end of the counted year: 1 March
  // gives 0, 1 January 306.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace qv

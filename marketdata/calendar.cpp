// The daily files' dates on the Gregorian calendar.
#include "marketdata/calendar.h"

namespace qv {

namespace {
// Turns the daily files' YYMMDD numbers into YYYYMMDD days and works out weekdays and trading
// periods from a count of days since 1970. day_of_yymmdd turns away bad dates; the functions that
// take a YYYYMMDD day do not check it again. period_of numbers a period, next_period steps that
// number, and the first and last day functions turn it back into a date.
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

int full_year(int yy) { return yy >= 70 ? 1900 + yy : 2000 + yy; }

bool is_calendar_day(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= (month == 2 && is_leap(year) ? 29 : kDays[month - 1]);
}

std::optional<int> day_of_yymmdd(float yymmdd) {
  // Written as a negated range so that NaN fails it too, and tested before the cast, which is
  // undefined for a float outside int's range.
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
  // January and February count as the end of the year before, which puts a leap day last: 20000229
  // becomes day 365 of the year begun on 1 March 1999.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int day_of_days_since_1970(long days) {
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On an era's last day, 146096, this gives
  // 145999 / 365 = 399; a plain division would give 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  return static_cast<int>(y * 10000 + m * 100 + d);
}

int weekday_of(int yyyymmdd) {
  // 1970-01-01 was a Thursday, weekday 3.
  const long w = (days_since_1970(yyyymmdd) + 3) % 7;
  // The remainder is negative for early dates: 19691228 gives -4 + 3 = -1, which becomes 6, a
  // Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

PeriodOf period_of(TradingPeriod kind, int yyyymmdd) {
  switch (kind) {
    case TradingPeriod::Day: return {kind, days_since_1970(yyyymmdd)};
    case TradingPeriod::Week: {
      const long days = days_since_1970(yyyymmdd);
      const int w = weekday_of(yyyymmdd);
      // A Saturday or a Sunday belongs to the week the next Monday starts.
      return {kind, w >= 5 ? days + (7 - w) : days - w};
    }
    case TradingPeriod::Month:
      // January 1970 is 0, so December 2026 is 683 and January 2027 is 684.
      return {kind, (yyyymmdd / 10000 - 1970) * 12L + yyyymmdd / 100 % 100 - 1};
  }
  return {kind, 0};
}

PeriodOf next_period(PeriodOf p) {
  switch (p.kind) {
    case TradingPeriod::Day: {
      const int w = weekday_of(day_of_days_since_1970(p.number));
      // Friday adds 3, Saturday 2 and Sunday 1, each reaching Monday.
      return {p.kind, p.number + (w >= 4 ? 7 - w : 1)};
    }
    case TradingPeriod::Week: return {p.kind, p.number + 7};
    case TradingPeriod::Month: return {p.kind, p.number + 1};
  }
  return p;
}

int first_day_of(PeriodOf p) {
  if (p.kind != TradingPeriod::Month) return day_of_days_since_1970(p.number);
  // Taking off 11 makes the division round down before 1970: -1 gives year 1969, month 12.
  const long year = 1970 + (p.number >= 0 ? p.number / 12 : (p.number - 11) / 12);
  const long month = p.number - (year - 1970) * 12 + 1;
  return static_cast<int>(year * 10000 + month * 100 + 1);
}

int last_weekday_of(PeriodOf p) {
  switch (p.kind) {
    case TradingPeriod::Day: return day_of_days_since_1970(p.number);
    case TradingPeriod::Week: return day_of_days_since_1970(p.number + 4);
    case TradingPeriod::Month: {
      // Starts on the day before the next month and steps back over a weekend: 20270131, a Sunday,
      // ends at 20270129.
      long last = days_since_1970(first_day_of(next_period(p))) - 1;
      while (weekday_of(day_of_days_since_1970(last)) >= 5) --last;
      return day_of_days_since_1970(last);
    }
  }
  return 0;
}

int first_weekday_of(PeriodOf p) {
  long first = days_since_1970(first_day_of(p));
  if (p.kind == TradingPeriod::Month) {
    while (weekday_of(day_of_days_since_1970(first)) >= 5) ++first;
  }
  return day_of_days_since_1970(first);
}

bool period_complete(PeriodOf p, int last_day, bool later_day_held) {
  return later_day_held || last_day >= last_weekday_of(p);
}

}  // namespace qv

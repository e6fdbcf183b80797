// The daily files' dates on the calendar: the two-digit years, the days a
// date may name, and the count of days that weeks and gaps are worked from.
#include "marketdata/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace qv {
namespace {

TEST(Calendar, TheDayADailyFilesDateStandsFor) {
  struct Case {
    float yymmdd;
    std::optional<int> day;
  };
  const Case cases[] = {
      {910613, 19910613},      {700101, 19700101},  // the first year a daily file holds
      {691231, 20691231},                           // and its last
      {101, 20000101},                              // 000101 with its zeros gone
      {240229, 20240229},                           // a leap day
      {229, 20000229},                              // 2000 is a leap year
      {230229, std::nullopt},  {910631, std::nullopt},  {911301, std::nullopt},
      {910600, std::nullopt},  {0, std::nullopt},  // a record saved with every prompt empty
      {9106.5f, std::nullopt}, {-910613, std::nullopt}, {1000101, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yymmdd);
    EXPECT_EQ(day_of_yymmdd(c.yymmdd), c.day);
  }
}

TEST(Calendar, DaysSince1970) {
  struct Case {
    int day;
    long days;
  };
  const Case cases[] = {
      {19700101, 0},     {19700102, 1},     {19691231, -1},    {19710101, 365},
      {20000301, 11017}, {20000229, 11016}, {20691231, 36524},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(days_since_1970(c.day), c.days);
  }
}

TEST(Calendar, DaysBackFromTheirCountAndWeekdays) {
  for (const int day : {19700101, 19691231, 20000229, 20000301, 20261231, 20270101, 20691231}) {
    EXPECT_EQ(day_of_days_since_1970(days_since_1970(day)), day);
  }
  EXPECT_EQ(weekday_of(19700101), 3);  // a Thursday
  EXPECT_EQ(weekday_of(20270104), 0);  // a Monday
  EXPECT_EQ(weekday_of(20270110), 6);  // a Sunday
}

// The periods a trader's levels are made from, on a table of calendars:
// where a day counts, the period's first day and last weekday, the next
// period, and when the period is over.
TEST(Calendar, TradingPeriods) {
  struct Case {
    const char* what;
    TradingPeriod kind;
    int day;           // a day of the period, the latest the file holds
    int first;         // the period's first day
    int last_weekday;  // its last Monday to Friday
    int next_first;    // the next period's first day
    bool later_held;   // the file holds a later day
    bool complete;
  };
  const TradingPeriod D = TradingPeriod::Day, W = TradingPeriod::Week, M = TradingPeriod::Month;
  const Case kCases[] = {
      {"a day", D, 20270105, 20270105, 20270105, 20270106, false, true},
      {"a Friday's next day is Monday", D, 20270108, 20270108, 20270108, 20270111, false, true},
      {"a Saturday record's next day is Monday", D, 20270109, 20270109, 20270109, 20270111, false,
       true},
      {"a week ending on its Friday", W, 20270108, 20270104, 20270108, 20270111, false, true},
      {"a file ending mid-week", W, 20270106, 20270104, 20270108, 20270111, false, false},
      {"mid-week, a later day held", W, 20270106, 20270104, 20270108, 20270111, true, true},
      {"a Saturday record counts with the next Monday", W, 20270109, 20270111, 20270115, 20270118,
       false, false},
      {"a Sunday record too", W, 20270110, 20270111, 20270115, 20270118, false, false},
      {"a holiday Friday: open until a later day", W, 20261231, 20261228, 20270101, 20270104, false,
       false},
      {"a holiday Friday with Monday's day held", W, 20261231, 20261228, 20270101, 20270104, true,
       true},
      {"a week across the year end", W, 20270101, 20261228, 20270101, 20270104, false, true},
      {"a month ending on a weekend", M, 20270129, 20270101, 20270129, 20270201, false, true},
      {"the month's last Thursday", M, 20270128, 20270101, 20270129, 20270201, false, false},
      {"a Saturday record in its own month", M, 20270130, 20270101, 20270129, 20270201, false,
       true},
      {"the year end", M, 20261231, 20261201, 20261231, 20270101, false, true},
      {"a leap February", M, 20240229, 20240201, 20240229, 20240301, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const PeriodOf p = period_of(c.kind, c.day);
    EXPECT_EQ(first_day_of(p), c.first);
    EXPECT_EQ(last_weekday_of(p), c.last_weekday);
    EXPECT_EQ(first_day_of(next_period(p)), c.next_first);
    EXPECT_EQ(period_complete(p, c.day, c.later_held), c.complete);
    EXPECT_EQ(period_of(c.kind, c.first), p);
  }
  // Later periods have larger numbers.
  EXPECT_LT(period_of(W, 20261231).number, period_of(W, 20270104).number);
  EXPECT_LT(period_of(M, 20261231).number, period_of(M, 20270101).number);
}

TEST(Calendar, APeriodIsNamedFromItsFirstWeekday) {
  const TradingPeriod M = TradingPeriod::Month;
  const TradingPeriod W = TradingPeriod::Week;
  struct Case {
    const char* what;
    TradingPeriod kind;
    int day;
    int first_weekday;
  };
  const Case kCases[] = {
      {"a month beginning on a Sunday", M, 20260210, 20260202},
      {"a month beginning on a Saturday", M, 20270515, 20270503},
      {"a month beginning on a holiday Friday", M, 20270115, 20270101},
      {"a week", W, 20270109, 20270111},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(first_weekday_of(period_of(c.kind, c.day)), c.first_weekday);
  }
}

}  // namespace
}  // namespace qv

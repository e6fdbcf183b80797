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

}  // namespace
}  // namespace qv

// Days into day, week and month candles, and the streaming read of a
// window of them.
#include "chart/candles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart/chart_test_support.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/testing/headless.h"
#include "indicators/moving_average_screen.h"
#include "marketdata/records.h"

namespace qv::chart {
namespace {

// Checks how days become candles, from the calendar keys up to whole windows read from files. The
// key and builder tests feed dates and days directly; the others write a daily file into the
// directory of a headless console and read it back with read_window. Expected values come from
// hand-made days, from a second read of the same file, from the moving averages screen, or from
// R.S.I. arithmetic worked out in the test.
TEST(PeriodKey, DaysOfOneWeekOrMonthShareAKey) {
  struct Case {
    float a, b;
    Span period;
    bool same;
  };
  const Case cases[] = {
      {910610, 910614, Period::Week, true},   // Monday and Friday
      {910610, 910616, Period::Week, true},   // Monday and Sunday
      {910614, 910617, Period::Week, false},  // Friday and the next Monday
      {991231, 101, Period::Week, true},      // across the turn of the century (000101)
      {991231, 103, Period::Week, false},
      {691231, 700101, Period::Week, true},  // 2069 and 1970 are a century apart...
      {910601, 910630, Period::Month, true},
      {910630, 910701, Period::Month, false},
      {910115, 920115, Period::Month, false},
      {910612, 910612, Period::Day, true},
      {910101, 910331, Span(Period::Month, 3), true},  // a quarter
      {910331, 910401, Span(Period::Month, 3), false},
      {700101, 701231, Span(Period::Month, 12), true},  // runs count from January 1970
      {701231, 710101, Span(Period::Month, 12), false},
      {910612, 910613, Period::Day, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    // Both dates must have a key before the keys are dereferenced below.
    ASSERT_TRUE(period_key(c.a, c.period) && period_key(c.b, c.period));
    // The row starting at 691231 is held to unequal keys, whatever its flag: its dates are
    // 2069-12-31 and 1970-01-01.
    if (c.a == 691231) {
      EXPECT_NE(*period_key(c.a, c.period), *period_key(c.b, c.period));  // ...never one week
    } else {
      EXPECT_EQ(*period_key(c.a, c.period) == *period_key(c.b, c.period), c.same);
    }
  }
  // In turn: 30 February, month 13, day 0, a fraction, a negative number, seven digits, and
  // 010229, since 2001 was no leap year.
  for (float bad : {910230.0f, 911301.0f, 910600.0f, 9106.5f, -1.0f, 1000000.0f, 10229.0f}) {
    EXPECT_FALSE(period_key(bad, Period::Week)) << bad;
  }
  EXPECT_TRUE(period_key(229, Period::Week));  // 2000-02-29
}

// Open interest is twice the volume, so a check can tell which day a record came from.
DailyRecord day(float date, float open, float high, float low, float close, float volume) {
  return DailyRecord{date, open, high, low, close, volume, volume * 2};
}

TEST(CandleBuilder, AWeekOpensWithItsFirstDayAndSettlesWithItsLast) {
  CandleBuilder b(Period::Week);
  EXPECT_FALSE(b.add(day(910610, .65f, .66f, .64f, .655f, 10)));
  EXPECT_FALSE(b.add(day(910611, .655f, .67f, .65f, .66f, 20)));
  EXPECT_FALSE(b.add(day(910612, .66f, .665f, .63f, .64f, 30)));
  // 910617 is the Monday after, so adding it hands back the week of the three days before and
  // opens a new one.
  const std::optional<Candle> week = b.add(day(910617, .64f, .65f, .63f, .645f, 5));
  ASSERT_TRUE(week);
  EXPECT_EQ(week->first_date, 910610);
  EXPECT_EQ(week->last.date, 910612);
  // Open interest is the last day's alone, 2 x 30 = 60, whereas the volume below is the sum 10 +
  // 20 + 30 = 60.
  EXPECT_EQ(week->last.open_interest, 60);
  EXPECT_EQ(week->open, .65f);
  EXPECT_EQ(week->high, .67f);
  EXPECT_EQ(week->low, .63f);
  EXPECT_EQ(week->close, .64f);
  EXPECT_EQ(week->volume, 60);
  EXPECT_FALSE(week->up());
  const std::optional<Candle> last = b.finish();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->first_date, 910617);
  // The first finish emptied the builder, so there is nothing left to return.
  EXPECT_FALSE(b.finish());
}

// 910699 completes the candle of 910610, and 910611 completes that of 910699. The two June candles
// stay apart although their months are equal; only 910612 joins the day before it.
TEST(CandleBuilder, ADayWithoutACalendarDateIsACandleOfItsOwn) {
  CandleBuilder b(Period::Month);
  EXPECT_FALSE(b.add(day(910610, .65f, .66f, .64f, .655f, 1)));
  EXPECT_TRUE(b.add(day(910699, .65f, .66f, .64f, .655f, 1)));
  EXPECT_TRUE(b.add(day(910611, .65f, .66f, .64f, .655f, 1)));
  EXPECT_FALSE(b.add(day(910612, .65f, .66f, .64f, .655f, 1)));
}

// Inside these tests the fixture's name hides the struct of the same name, which is why the
// results are written chart::Window.
class Window : public testing::Test {
 protected:
  Headless h;
};

TEST_F(Window, TheLastCandlesAreTheCandlesAtTheirIndex) {
  test::write_days(h.dir() / "DM.ASC", 2000);
  for (Period p : {Period::Day, Period::Week, Period::Month}) {
    const chart::Window last = read_window(h.dir(), "DM.ASC", p, {AverageKind::Simple, 5}, -1, 30);
    EXPECT_EQ(last.counts.days, 2000);
    EXPECT_EQ(last.candles.size(), 30u);
    EXPECT_EQ(last.first, last.counts.candles - 30);
    // Starts ten candles earlier and asks for ten more, so candle i of the first read is candle i
    // + 10 here. The file needs at least 40 candles of each period: with fewer, the start would
    // turn negative and ask for the last candles instead.
    const chart::Window at = read_window(h.dir(), "DM.ASC", p, {AverageKind::Simple, 5},
                                         last.first - 10, 40, last.counts);
    ASSERT_EQ(at.candles.size(), 40u);
    for (std::size_t i = 0; i < 30; ++i) {
      EXPECT_EQ(at.candles[i + 10].first_date, last.candles[i].first_date);
      EXPECT_EQ(at.candles[i + 10].average, last.candles[i].average);
    }
  }
  const chart::Window days = read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 10);
  const chart::Window weeks = read_window(h.dir(), "DM.ASC", Period::Week, {}, -1, 10);
  EXPECT_EQ(days.counts.candles, 2000);
  // 2,000 days in 400 weeks, five days to a candle.
  EXPECT_EQ(weeks.counts.candles, 400);
}

TEST_F(Window, PricesInPointsAreShownAsQuotations) {
  test::write_days(h.dir() / "JY.ASC", 3, true);
  test::write_days(h.dir() / "DM.ASC", 3, false);
  const chart::Window points = read_window(h.dir(), "JY.ASC", Period::Day, {}, -1, 3);
  const chart::Window quoted = read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    // Compared as four-decimal text, the form a reader sees, so a difference in the last bits of a
    // float does not count.
    EXPECT_EQ(format_masked("#.####", points.candles[i].close),
              format_masked("#.####", quoted.candles[i].close));
  }
}

// The average at the last day is the moving averages screen's for the same
// file and number of days.
TEST_F(Window, TheLastAverageIsTheAveragesScreens) {
  test::write_days(h.dir() / "DM.ASC", 300, true);
  for (const char* kind : {"1", "2"}) {
    // The answers are typed ahead. The second one picks the kind of average, 1 for simple and 2
    // for linear as mapped below, then come the file and the 25 days.
    Headless screen(std::string("1\r") + kind + "\rDM\r25\rN");
    test::write_days(screen.dir() / "DM.ASC", 300, true);
    SharedRecords records;
    screen.run([&] { run_moving_averages(screen.console(), records); });
    std::string shown;
    for (int r = 1; r <= 25; ++r) {
      const std::string row = screen.trimmed(r);
      // The figure is the last six characters of the row; if several rows match, the lowest on the
      // screen counts.
      if (row.find(" MA....") != std::string::npos) shown = row.substr(row.size() - 6);
    }
    ASSERT_FALSE(shown.empty()) << screen.text();
    const AverageKind k = kind[0] == '1' ? AverageKind::Simple : AverageKind::Linear;
    // A window of one candle from the end is the file's last day, whose average takes in the last
    // 25 settles.
    const chart::Window w = read_window(h.dir(), "DM.ASC", Period::Day, {k, 25}, -1, 1);
    ASSERT_TRUE(w.candles.back().average);
    EXPECT_EQ(format_masked("#.####", *w.candles.back().average), shown) << kind;
  }
}

TEST_F(Window, TooFewDaysForTheAverageLeaveItOut) {
  test::write_days(h.dir() / "DM.ASC", 4);
  const chart::Window w =
      read_window(h.dir(), "DM.ASC", Period::Day, {AverageKind::Simple, 3}, -1, 4);
  EXPECT_FALSE(w.candles[0].average);
  EXPECT_FALSE(w.candles[1].average);
  // The third day is completed when the fourth arrives, before the fourth settle is added, so its
  // average covers days one to three.
  EXPECT_TRUE(w.candles[2].average);
}

TEST_F(Window, DamagedFilesNameTheRecord) {
  struct Case {
    const char* bytes;
    Failure failure;
    std::string detail;
  };
  // The end-of-file mark closes its string literal because a hex escape takes in every hex digit
  // after it, and the 9 of the next date would become part of it.
  const Case cases[] = {
      {"910610,.65,.66,.64,.655,1,2\r\n910611,.65,x,.64,.655,1,2\r\n", Failure::BadValue,
       "record 2"},
      {"910610,.65,.66,.64,.655,1,2\r\n910611,.65,.66\r\n", Failure::ReadPastEnd, "record 2"},
      {"910610,.65,.66,.64,.655,1,2\r\n\x1a"
       "910611,1,1,1,1,1,1\r\n",
       Failure::BadValue, "record 2: values behind the end-of-file mark"},
  };
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.bytes);
    try {
      read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 10);
      // Reached only when the read did not throw, which fails the case.
      ADD_FAILURE() << c.bytes;
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.failure(), c.failure);
      EXPECT_EQ(e.detail(), c.detail);
    }
  }
  try {
    // SF.ASC was not written in this test, so opening it has to fail.
    read_window(h.dir(), "SF.ASC", Period::Day, {}, -1, 10);
    ADD_FAILURE();
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::FileNotFound);
  }
}

}  // namespace
}  // namespace qv::chart

namespace qv::chart {
namespace {

TEST(CandleRsi, TheNineMovesStartTheAveragesAndEachLaterMoveUpdatesItsSide) {
  // Settles up 10 points and down 5 by turns: the nine-day start holds five
  // rises of 10 and four falls of 5, U = 50 / 9 and D = 20 / 9, so the
  // R.S.I. is 100 - 100 / (2.5 + 1) = 71.43 on the tenth day; an eleventh
  // day down 5 makes D = (D x 8 + 5) / 9.
  Headless h;
  std::string days;
  float settle = .6500f;
  for (int i = 0; i < 11; ++i) {
    // Odd moves rise by .0010 and even ones fall by .0005: moves 1 to 9 hold five rises and four
    // falls, and move 10 is a fall.
    if (i > 0) settle += (i % 2 == 1 || i == 10) ? (i == 10 ? -.0005f : .0010f) : -.0005f;
    char line[80];
    // Rounding to four decimals keeps the drift of the float sum out of the file.
    std::snprintf(line, sizeof line, "9106%02d,%.4f,%.4f,%.4f,%.4f,100,200\r\n", i + 1, settle,
                  settle, settle, settle);
    days += line;
  }
  h.write_file("DM.ASC", days);
  const chart::Window w = read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 11);
  ASSERT_EQ(w.candles.size(), 11u);
  // Candle 8 has only eight moves behind it; the ninth comes with candle 9.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(w.candles[static_cast<std::size_t>(i)].rsi) << i;
  ASSERT_TRUE(w.candles[9].rsi);
  EXPECT_NEAR(*w.candles[9].rsi, 71.43f, 0.005f);
  // The fall leaves the up average at 50 / 9 = 5.556 x 8 / 9 only if it were updated too; the
  // expected value keeps it at 5.556, with down at 2.531, which makes an R.S.I. of about 68.70.
  const float up = 50.0f / 9, down = (20.0f / 9 * 8 + 5) / 9;
  ASSERT_TRUE(w.candles[10].rsi);
  EXPECT_NEAR(*w.candles[10].rsi, 100 - 100 / (up / down + 1), 0.01f);
}

}  // namespace
}  // namespace qv::chart

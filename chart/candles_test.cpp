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
    ASSERT_TRUE(period_key(c.a, c.period) && period_key(c.b, c.period));
    if (c.a == 691231) {
      EXPECT_NE(*period_key(c.a, c.period), *period_key(c.b, c.period));  // ...never one week
    } else {
      EXPECT_EQ(*period_key(c.a, c.period) == *period_key(c.b, c.period), c.same);
    }
  }
  for (float bad : {910230.0f, 911301.0f, 910600.0f, 9106.5f, -1.0f, 1000000.0f, 10229.0f}) {
    EXPECT_FALSE(period_key(bad, Period::Week)) << bad;
  }
  EXPECT_TRUE(period_key(229, Period::Week));  // 2000-02-29
}

DailyRecord day(float date, float open, float high, float low, float close, float volume) {
  return DailyRecord{date, open, high, low, close, volume, volume * 2};
}

TEST(CandleBuilder, AWeekOpensWithItsFirstDayAndSettlesWithItsLast) {
  CandleBuilder b(Period::Week);
  EXPECT_FALSE(b.add(day(910610, .65f, .66f, .64f, .655f, 10)));
  EXPECT_FALSE(b.add(day(910611, .655f, .67f, .65f, .66f, 20)));
  EXPECT_FALSE(b.add(day(910612, .66f, .665f, .63f, .64f, 30)));
  const std::optional<Candle> week = b.add(day(910617, .64f, .65f, .63f, .645f, 5));
  ASSERT_TRUE(week);
  EXPECT_EQ(week->first_date, 910610);
  EXPECT_EQ(week->last.date, 910612);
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
  EXPECT_FALSE(b.finish());
}

TEST(CandleBuilder, ADayWithoutACalendarDateIsACandleOfItsOwn) {
  CandleBuilder b(Period::Month);
  EXPECT_FALSE(b.add(day(910610, .65f, .66f, .64f, .655f, 1)));
  EXPECT_TRUE(b.add(day(910699, .65f, .66f, .64f, .655f, 1)));
  EXPECT_TRUE(b.add(day(910611, .65f, .66f, .64f, .655f, 1)));
  EXPECT_FALSE(b.add(day(910612, .65f, .66f, .64f, .655f, 1)));
}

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
  EXPECT_EQ(weeks.counts.candles, 400);
}

TEST_F(Window, PricesInPointsAreShownAsQuotations) {
  test::write_days(h.dir() / "JY.ASC", 3, true);
  test::write_days(h.dir() / "DM.ASC", 3, false);
  const chart::Window points = read_window(h.dir(), "JY.ASC", Period::Day, {}, -1, 3);
  const chart::Window quoted = read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(format_masked("#.####", points.candles[i].close),
              format_masked("#.####", quoted.candles[i].close));
  }
}

// The average at the last day is the moving averages screen's for the same
// file and number of days.
TEST_F(Window, TheLastAverageIsTheAveragesScreens) {
  test::write_days(h.dir() / "DM.ASC", 300, true);
  for (const char* kind : {"1", "2"}) {
    Headless screen(std::string("1\r") + kind + "\rDM\r25\rN");
    test::write_days(screen.dir() / "DM.ASC", 300, true);
    SharedRecords records;
    screen.run([&] { run_moving_averages(screen.console(), records); });
    std::string shown;
    for (int r = 1; r <= 25; ++r) {
      const std::string row = screen.trimmed(r);
      if (row.find(" MA....") != std::string::npos) shown = row.substr(row.size() - 6);
    }
    ASSERT_FALSE(shown.empty()) << screen.text();
    const AverageKind k = kind[0] == '1' ? AverageKind::Simple : AverageKind::Linear;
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
  EXPECT_TRUE(w.candles[2].average);
}

TEST_F(Window, DamagedFilesNameTheRecord) {
  struct Case {
    const char* bytes;
    Failure failure;
    std::string detail;
  };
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
      ADD_FAILURE() << c.bytes;
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.failure(), c.failure);
      EXPECT_EQ(e.detail(), c.detail);
    }
  }
  try {
    read_window(h.dir(), "SF.ASC", Period::Day, {}, -1, 10);
    ADD_FAILURE();
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::FileNotFound);
  }
}

// The days read from the end of the file, window by window, against the
// same windows of one whole read from the start, on the line ends and the
// filler a daily file may hold; a file that is not plain lines of records
// is left to the reading from the start.
class FromTheEnd : public testing::Test {
 protected:
  static std::string file_text(long days) {
    Headless made;
    test::write_days(made.dir() / "DM.ASC", days);
    std::ifstream in(made.dir() / "DM.ASC", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void same_candles(const chart::Window& got, const chart::Window& whole, long first,
                           long count, const std::string& what) {
    const long n = std::min(count, whole.counts.candles - first);
    ASSERT_EQ(got.first, first) << what;
    ASSERT_EQ(static_cast<long>(got.candles.size()), n) << what;
    EXPECT_EQ(got.counts.days, whole.counts.days) << what;
    EXPECT_EQ(got.counts.candles, whole.counts.candles) << what;
    for (long i = 0; i < n; ++i) {
      const Candle& a = got.candles[static_cast<std::size_t>(i)];
      const Candle& b = whole.candles[static_cast<std::size_t>(first + i)];
      EXPECT_EQ(a.last.date, b.last.date) << what << " day " << first + i;
      EXPECT_EQ(a.open, b.open) << what;
      EXPECT_EQ(a.high, b.high) << what;
      EXPECT_EQ(a.low, b.low) << what;
      EXPECT_EQ(a.close, b.close) << what;
      EXPECT_EQ(a.volume, b.volume) << what;
      EXPECT_EQ(a.last.open_interest, b.last.open_interest) << what;
      EXPECT_EQ(a.average, b.average) << what << " day " << first + i;
      EXPECT_EQ(a.second_average, b.second_average) << what << " day " << first + i;
    }
  }
  Headless h;
};

TEST_F(FromTheEnd, EveryWindowIsTheWholeReadsOnPlainLines) {
  const std::string crlf = file_text(3000);
  std::string lf, blanks;
  for (char c : crlf) {
    if (c != '\r') lf += c;
  }
  for (std::size_t at = 0, line = 0; at < crlf.size(); ++line) {
    const std::size_t end = crlf.find('\n', at) + 1;
    if (line % 700 == 0) blanks += line % 1400 == 0 ? "\r\n" : "  \r\n";
    blanks += crlf.substr(at, end - at);
    at = end;
  }
  // Blanks before the first day that bring a CR to the last byte of the
  // first 64 KiB read and its LF to the next read's first.
  const std::size_t cr = crlf.rfind('\r', 65535);
  const std::string split = std::string(65535 - cr, ' ') + crlf;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"CR LF", crlf},
      {"a CR LF across two reads", split},
      {"LF alone", lf},
      {"no line end after the last day", crlf.substr(0, crlf.size() - 2)},
      {"blank lines between the days", "\r\n" + blanks + "\r\n \r\n"},
      {"an end-of-file mark behind the days", crlf + "\x1a"},
      {"blank lines and marks behind the days", crlf + "\x1a\r\n\x1a  \r\n"},
  };
  const AverageChoice simple{AverageKind::Simple, 20}, linear{AverageKind::Linear, 50};
  // Back from the end a screen at a time, across the kept blocks, to the
  // start, then to the middle again (forward from a kept line start).
  const struct {
    long first, count;
  } windows[] = {{2900, 100}, {2850, 100}, {1990, 100}, {1000, 60},
                 {0, 30},     {2040, 30},  {1020, 10},  {2990, 100}};
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.bytes);
    const chart::Window whole =
        read_window(h.dir(), "DM.ASC", Period::Day, simple, linear, 0, 3000);
    const std::optional<DayLines> lines = DayLines::open(h.dir(), "DM.ASC");
    ASSERT_TRUE(lines) << c.what;
    EXPECT_EQ(lines->days(), 3000) << c.what;
    for (const auto& w : windows) {
      const std::optional<chart::Window> got = lines->read(w.first, w.count, simple, linear);
      ASSERT_TRUE(got) << c.what << " from " << w.first;
      same_candles(*got, whole, w.first, w.count,
                   std::string(c.what) + " from " + std::to_string(w.first));
    }
  }
}

TEST_F(FromTheEnd, AFileNotOfPlainLinesIsLeftToTheReadingFromTheStart) {
  const std::string days = file_text(40);
  std::string cr = days;
  for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at)) {
    cr.erase(at + 1, 1);
  }
  const std::string cases[] = {
      cr,                                   // a lone CR ends each line
      days.substr(0, 300) + "\x1a" + days,  // days behind an end-of-file mark
      "\"910610\"" + days.substr(6),        // a quoted value
      "DAYS\r\n" + days,                    // a line of words
      "",                                   // no day at all
  };
  for (const std::string& bytes : cases) {
    h.write_file("DM.ASC", bytes);
    EXPECT_FALSE(DayLines::open(h.dir(), "DM.ASC")) << bytes.substr(0, 40);
  }
}

// A record damaged in the middle of the file is not on the last screens:
// they are read from the end; a window that reaches it is not, and the
// reading from the start names the record as it always has.
TEST_F(FromTheEnd, ADamagedDayIsFoundWhenAWindowReachesIt) {
  std::string bytes = file_text(3000);
  std::size_t line = 0;  // where the 1501st day's line starts
  for (int i = 0; i < 1500; ++i) line = bytes.find('\n', line) + 1;
  bytes.replace(line + 7, 6, "0.65x1");
  h.write_file("DM.ASC", bytes);
  const std::optional<DayLines> lines = DayLines::open(h.dir(), "DM.ASC");
  ASSERT_TRUE(lines);
  EXPECT_TRUE(lines->read(2900, 100, {}, {}));
  EXPECT_TRUE(lines->read(0, 100, {}, {}));
  EXPECT_FALSE(lines->read(1450, 100, {}, {}));
  try {
    read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 10);
    ADD_FAILURE();
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::BadValue);
    EXPECT_EQ(e.detail(), "record 1501");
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
    if (i > 0) settle += (i % 2 == 1 || i == 10) ? (i == 10 ? -.0005f : .0010f) : -.0005f;
    char line[80];
    std::snprintf(line, sizeof line, "9106%02d,%.4f,%.4f,%.4f,%.4f,100,200\r\n", i + 1, settle,
                  settle, settle, settle);
    days += line;
  }
  h.write_file("DM.ASC", days);
  const chart::Window w = read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 11);
  ASSERT_EQ(w.candles.size(), 11u);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(w.candles[static_cast<std::size_t>(i)].rsi) << i;
  ASSERT_TRUE(w.candles[9].rsi);
  EXPECT_NEAR(*w.candles[9].rsi, 71.43f, 0.005f);
  const float up = 50.0f / 9, down = (20.0f / 9 * 8 + 5) / 9;
  ASSERT_TRUE(w.candles[10].rsi);
  EXPECT_NEAR(*w.candles[10].rsi, 100 - 100 / (up / down + 1), 0.01f);
}

}  // namespace
}  // namespace qv::chart

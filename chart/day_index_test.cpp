// The index of a daily file against one whole read from the start: every
// window of days, weeks and months with their averages and R.S.I., the
// candle of a day and the first day from a date, on the line ends and the
// filler a daily file may hold; and a file that is not plain lines of
// records left to the reading from the start.
#include "chart/day_index.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <fstream>
#include <iterator>
#include <string>

#include "chart/chart_test_support.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"
#include "marketdata/calendar.h"

namespace qv::chart {
namespace {

const char* name_of(Period p) {
  return p == Period::Day ? "days" : p == Period::Week ? "weeks" : "months";
}

class Indexed : public testing::Test {
 protected:
  static std::string file_text(long days) {
    Headless made;
    test::write_days(made.dir() / "DM.ASC", days);
    std::ifstream in(made.dir() / "DM.ASC", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void same_candles(const Window& got, const Window& whole, long first, long count,
                           const std::string& what) {
    const long n = std::max(0L, std::min(count, whole.counts.candles - first));
    ASSERT_EQ(got.first, first) << what;
    ASSERT_EQ(static_cast<long>(got.candles.size()), n) << what;
    EXPECT_EQ(got.counts.days, whole.counts.days) << what;
    EXPECT_EQ(got.counts.candles, whole.counts.candles) << what;
    for (long i = 0; i < n; ++i) {
      const Candle& a = got.candles[static_cast<std::size_t>(i)];
      const Candle& b = whole.candles[static_cast<std::size_t>(first + i)];
      const std::string at = what + " candle " + std::to_string(first + i);
      EXPECT_EQ(a.first_date, b.first_date) << at;
      EXPECT_EQ(a.last.date, b.last.date) << at;
      EXPECT_EQ(a.last_day, b.last_day) << at;
      EXPECT_EQ(a.open, b.open) << at;
      EXPECT_EQ(a.high, b.high) << at;
      EXPECT_EQ(a.low, b.low) << at;
      EXPECT_EQ(a.close, b.close) << at;
      EXPECT_EQ(a.volume, b.volume) << at;
      EXPECT_EQ(a.last.open_interest, b.last.open_interest) << at;
      EXPECT_EQ(a.average, b.average) << at;
      EXPECT_EQ(a.second_average, b.second_average) << at;
      EXPECT_EQ(a.rsi, b.rsi) << at;
    }
  }
  Headless h;
};

TEST_F(Indexed, EveryWindowIsTheWholeReadsOnPlainLines) {
  // Three blocks of days and some: windows in each, across the blocks kept,
  // at both ends and past the end.
  const long kDays = 2 * DayIndex::kBlock + 1500;
  const std::string crlf = file_text(kDays);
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
  const AverageChoice simple{AverageKind::Simple, 20}, linear{AverageKind::Linear, 300};
  const Span spans[] = {Span(Period::Day), Span(Period::Week), Span(Period::Month)};
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.bytes);
    const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC");
    ASSERT_FALSE(index->failed()) << c.what;
    EXPECT_EQ(index->days(), kDays) << c.what;
    for (const Span span : spans) {
      const Window whole = read_window(h.dir(), "DM.ASC", span, simple, linear, 0, kDays);
      const long n = whole.counts.candles;
      ASSERT_EQ(index->candles(span), n) << c.what;
      const std::string what = std::string(c.what) + " " + name_of(span.period);
      const long windows[][2] = {{n - 100, 100}, {n / 2, 80},   {0, 30},  {n / 3, 1},
                                 {n - 1, 40},    {n - 30, 100}, {5, 200}, {n / 5, 60}};
      for (const auto& w : windows) {
        const std::optional<Window> got = index->read(span, w[0], w[1], simple, linear, true);
        ASSERT_TRUE(got) << what << " from " << w[0];
        same_candles(*got, whole, w[0], w[1], what + " from " + std::to_string(w[0]));
      }
      // The candle of a day, the first and last of a candle among them.
      for (const long day :
           {0L, 1L, kDays / 3, DayIndex::kBlock, DayIndex::kBlock - 1, kDays - 1}) {
        EXPECT_EQ(index->candle_of_day(span, day), candle_index_of(h.dir(), "DM.ASC", span, day))
            << what << " day " << day;
      }
    }
    bool whole_file = true;
    const std::optional<Window> last = index->read_last(50, simple, linear, &whole_file);
    ASSERT_TRUE(last) << c.what;
    EXPECT_FALSE(whole_file);
    const Window whole = read_window(h.dir(), "DM.ASC", Period::Day, simple, linear, 0, kDays);
    for (std::size_t i = 0; i < 50; ++i) {
      const Candle& a = last->candles[i];
      const Candle& b = whole.candles[static_cast<std::size_t>(kDays - 50) + i];
      EXPECT_EQ(a.last.date, b.last.date) << c.what;
      EXPECT_EQ(a.close, b.close) << c.what;
      EXPECT_EQ(a.average, b.average) << c.what;
      EXPECT_EQ(a.second_average, b.second_average) << c.what;
    }
  }
}

// Candles of several months from the survey's pieces against the whole
// read: pieces inside a candle, candles that begin and end inside a piece,
// dates that wrap back to 1980 (a piece whose months go back), and averages
// longer than a piece.
TEST_F(Indexed, CandlesOfSeveralMonthsAreTheWholeReads) {
  struct Case {
    long days;
    int months;
    AverageChoice average, second;
  };
  const Case cases[] = {
      {30000, 2, {AverageKind::Simple, 20}, {}},
      {30000, 7, {AverageKind::Linear, 700}, {AverageKind::Simple, 3}},
      {30000, 40, {}, {}},
      {30000, 1000, {AverageKind::Simple, 2000}, {}},
      {1000, 3, {AverageKind::Simple, 20}, {}},
  };
  for (const Case& c : cases) {
    test::write_days(h.dir() / "DM.ASC", c.days);
    const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC", false);
    const Span span(Period::Month, c.months);
    const Window whole = read_window(h.dir(), "DM.ASC", span, c.average, c.second, 0, c.days);
    const std::optional<Window> got = index->read_months(c.months, c.average, c.second);
    ASSERT_TRUE(got) << c.months;
    same_candles(*got, whole, 0, whole.counts.candles,
                 std::to_string(c.days) + " days in " + std::to_string(c.months) + " months");
  }
}

TEST_F(Indexed, TheFirstDayFromADateIsTheOneTheWholeReadFinds) {
  // Dates that run from 1980 and wrap to 1980 again: the first day on or
  // after a date is the earliest in the file, wherever it stands.
  test::write_days(h.dir() / "DM.ASC", 3 * DayIndex::kBlock + 25000);
  const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC");
  for (const float date :
       {800107.0f, 800108.0f, 850301.0f, 991231.0f, 100101.0f, 691231.0f, 700101.0f, 691230.0f}) {
    const std::optional<long> whole = candle_index_from(h.dir(), "DM.ASC", Period::Day, date);
    const std::optional<long> got = index->first_day_from(days_since_1970(*day_of_yymmdd(date)));
    ASSERT_TRUE(got) << date;
    EXPECT_EQ(*got, whole.value_or(-1)) << date;
  }
}

TEST_F(Indexed, AFileNotOfPlainLinesIsLeftToTheReadingFromTheStart) {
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
    const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC");
    EXPECT_TRUE(index->failed()) << bytes.substr(0, 40);
    EXPECT_FALSE(index->read(Span(Period::Day), 0, 10, {}, {}, false)) << bytes.substr(0, 40);
    EXPECT_FALSE(index->read(Span(Period::Week), 0, 10, {}, {}, false)) << bytes.substr(0, 40);
  }
}

// A record damaged in the middle of the file is not on the last screens of
// days: they are read by the count; a window that reaches it is not, nor is
// any window of weeks or months or of the R.S.I., which the survey of the
// whole file would give; the reading from the start names the record.
TEST_F(Indexed, ADamagedDayIsFoundWhenAReadingReachesIt) {
  const long kDays = 3 * DayIndex::kBlock;
  std::string bytes = file_text(kDays);
  std::size_t line = 0;  // where the 6001st day's line starts
  for (int i = 0; i < 6000; ++i) line = bytes.find('\n', line) + 1;
  bytes.replace(line + 7, 6, "0.65x1");
  h.write_file("DM.ASC", bytes);
  const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC");
  EXPECT_TRUE(index->read(Span(Period::Day), kDays - 100, 100, {}, {}, false));
  EXPECT_TRUE(index->read(Span(Period::Day), 0, 100, {}, {}, false));
  EXPECT_FALSE(index->read(Span(Period::Day), 5950, 100, {}, {}, false));
  EXPECT_FALSE(index->read(Span(Period::Day), kDays - 100, 100, {}, {}, true));
  EXPECT_FALSE(index->read(Span(Period::Week), 0, 10, {}, {}, false));
  try {
    read_window(h.dir(), "DM.ASC", Period::Day, {}, -1, 10);
    ADD_FAILURE();
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::BadValue);
    EXPECT_EQ(e.detail(), "record 6001");
  }
}

// A file put in the index's place with the same length but its lines moved
// (a day written one figure shorter near the start, another one longer near
// the end) has its days elsewhere than the index says: no reading through
// the index, which would start in the middle of lines, only the reading
// from the start.
TEST_F(Indexed, AFileOfTheSameLengthPutInItsPlaceIsNotReadByTheIndex) {
  const long kDays = 3 * DayIndex::kBlock;
  std::string bytes = file_text(kDays);
  h.write_file("DM.ASC", bytes);
  const std::shared_ptr<DayIndex> index = DayIndex::open(h.dir(), "DM.ASC");
  ASSERT_FALSE(index->failed());
  const std::size_t early = bytes.find(",0.") + 1;  // the first day's open
  bytes.erase(early, 1);                            // .6500
  const std::size_t late = bytes.rfind(",0.", bytes.size() - 400) + 1;
  bytes.insert(late, "0");  // 00.6...
  ASSERT_EQ(bytes.size(), file_text(kDays).size());
  // The old file kept under another name, so that the new one is surely
  // another file.
  std::filesystem::rename(h.dir() / "DM.ASC", h.dir() / "DM.OLD");
  h.write_file("DM.ASC", bytes);
  for (const Span span : {Span(Period::Day), Span(Period::Week), Span(Period::Month)}) {
    const long middle = *index->candles(span) / 2;
    EXPECT_FALSE(index->read(span, middle, 30, {}, {}, true)) << name_of(span.period);
    EXPECT_FALSE(index->read(span, middle, 30, {}, {}, false)) << name_of(span.period);
    if (span.period != Period::Day) {
      EXPECT_FALSE(index->candle_of_day(span, kDays / 2)) << name_of(span.period);
    }
  }
  EXPECT_FALSE(index->read_months(12, {}, {}));
  EXPECT_FALSE(index->first_day_from(days_since_1970(19900101)));
  bool whole = false;
  EXPECT_FALSE(index->read_last(30, {}, {}, &whole));
}

// A long file is counted and surveyed beside the caller once begun (after
// the first paint), who learns of each stage's end on the descriptor, and
// reads the same candles as the whole read.
TEST_F(Indexed, ALongFileIsCountedBesideAndSaysWhenItIsDone) {
  const long kDays = static_cast<long>(DayIndex::kAtOnceBytes / 40);
  test::write_days(h.dir() / "DM.ASC", kDays);
  const std::shared_ptr<DayIndex> beside = DayIndex::open(h.dir(), "DM.ASC");
  const std::shared_ptr<DayIndex> at_once = DayIndex::open(h.dir(), "DM.ASC", false);
  EXPECT_FALSE(beside->counted());  // nothing read before it is begun
  beside->begin();
  struct pollfd ready {
    beside->ready_fd(), POLLIN, 0
  };
  ASSERT_EQ(::poll(&ready, 1, 60000), 1);
  beside->wait_surveyed();
  beside->took_word();
  EXPECT_TRUE(beside->counted());
  EXPECT_EQ(beside->days(), kDays);
  ready.revents = 0;
  EXPECT_EQ(::poll(&ready, 1, 0), 0);  // the word taken
  for (const Span span : {Span(Period::Day), Span(Period::Week), Span(Period::Month)}) {
    EXPECT_EQ(beside->candles(span), at_once->candles(span));
    const Window whole = read_window(h.dir(), "DM.ASC", span, {}, 0, kDays);
    const std::optional<Window> a = beside->read(span, 100, 50, {}, {}, true);
    ASSERT_TRUE(a);
    same_candles(*a, whole, 100, 50, name_of(span.period));
  }
}

}  // namespace
}  // namespace qv::chart

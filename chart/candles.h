// The candles of a chart: days as the daily file holds them, or weeks and
// months made from the days as they are read, each with the moving average
// of the settles up to its last day. A window of candles is read streaming
// from the daily file, so memory stays the same for any length of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "indicators/rsi.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv::chart {

enum class Period { Day, Week, Month };

// What one candle holds: a day, a week, or `months` calendar months (one,
// or several where the whole file is to fit the screen).
struct Span {
  Span(Period p = Period::Day, int m = 1) : period(p), months(m < 1 ? 1 : m) {}  // NOLINT
  Period period;
  int months;
};

enum class AverageKind { None, Simple, Linear };

struct AverageChoice {
  AverageKind kind = AverageKind::None;
  std::size_t days = 20;
};

// One candle in the display scaling of the screens: prices typed in points
// shown as their quotation. A week or a month opens with its first day's
// open, settles with its last day's settle, spans the highest high and the
// lowest low, and its volume is the sum of its days'.
struct Candle {
  float first_date = 0;  // YYMMDD of its first day
  DailyRecord last;      // its last day, scaled: the day the levels are worked from
  float open = 0, high = 0, low = 0, close = 0;
  float volume = 0;
  std::optional<float> average;  // of the settles up to `last`, when there are enough
  std::optional<float> second_average = std::nullopt;  // the second average's, likewise
  // The R.S.I. of the settles up to this candle's, from the candles before
  // it: none for the first nine moves.
  std::optional<float> rsi = std::nullopt;
  long last_day = -1;  // the index of its last day among the file's days
  bool up() const { return close >= open; }
  // The candle's own prices as one day: its last day's date, volume of the
  // period and open interest, its open, highest high, lowest low and settle;
  // the levels a week's or a month's candle gives are made from these.
  DailyRecord prices() const {
    DailyRecord d = last;
    d.open = open;
    d.high = high;
    d.low = low;
    d.close = close;
    d.volume = volume;
    return d;
  }
};

// The calendar key of a day for `span`: the same key for every day of one
// week (Monday to Sunday) or one run of months (counted from January 1970).
// Dates that are not a calendar day YYMMDD have no key: such a day is a
// candle of its own.
std::optional<long> period_key(float yymmdd, Span span);
// The keys of one day for days, weeks and single months at once, from one
// reading of its date: the same as period_key gives for each.
struct DayKeys {
  std::optional<long> day, week, month;
};
DayKeys day_keys(float yymmdd);

// The relative strength index of a run of candles' settles through the
// R.S.I. screen's own arithmetic: the net changes of the first nine moves
// (in points) make the nine-day start of the up and down averages, each
// later move updates the average on its side.
class RsiRun {
 public:
  std::optional<float> add(float settle);

 private:
  std::optional<float> last_;
  int moves_ = 0;
  NineDaySlots up_{}, down_{};
  float up_average_ = 0, down_average_ = 0;
};

// Days in, candles out: a candle is complete when a day of another key
// arrives, or at the end.
class CandleBuilder {
 public:
  // `first_day`: the index in the file of the first day to be added.
  explicit CandleBuilder(Span span, long first_day = 0) : span_(span), next_day_(first_day) {}
  // `day` scaled; returns the completed candle before it, if any (its
  // average left for the caller, who holds the settles).
  std::optional<Candle> add(const DailyRecord& day);
  std::optional<Candle> finish();
  // The open candle's key (none before the first day, or for a day that
  // is no calendar day).
  std::optional<long> open_key() const { return open_ ? key_ : std::nullopt; }
  // A run of `days` days of the open candle's key taken as a whole: their
  // highest high and lowest low (scaled) and the sum of their volumes. The
  // days after them are added as ever; the candle's close and last day
  // come from those.
  void take_run(float high, float low, double volume, long days);

 private:
  Span span_;
  long next_day_;
  std::optional<Candle> open_;
  std::optional<long> key_;
  double volume_ = 0;  // the open candle's, summed exactly where a float would round
};

// How many days and candles of one period a daily file holds.
struct FileCounts {
  long days = 0;
  long candles = 0;
};

// A run of consecutive candles of a daily file and where it stands in the
// whole file.
struct Window {
  std::vector<Candle> candles;
  long first = 0;     // index of candles[0] among all candles of the file
  FileCounts counts;  // of the whole file
};

// Reads `file` in `dir` once, streaming, keeping only the candles asked
// for: `count` candles from index `first`, or the last `count` when `first`
// is negative (then the average is worked out for every candle, so a long
// file with an average is better read by index). Memory holds at most
// `count` candles and the settles of one average. With `known` counts (of the same file and period)
// reading stops once the window is full. Throws ConsoleError: FileNotFound, CannotRead, BadValue
// (the detail names the record), ReadPastEnd for a last record cut short.
Window read_window(const std::filesystem::path& dir, const std::string& file, Span span,
                   AverageChoice average, long first, long count,
                   std::optional<FileCounts> known = std::nullopt);
// The same with a second average beside the first.
Window read_window(const std::filesystem::path& dir, const std::string& file, Span span,
                   AverageChoice average, AverageChoice second, long first, long count,
                   std::optional<FileCounts> known = std::nullopt);

}  // namespace qv::chart

namespace qv::chart {

// The index of the candle of `period` that holds the file's day `day`
// (counted from 0), read streaming; none when the file is shorter.
std::optional<long> candle_index_of(const std::filesystem::path& dir, const std::string& file,
                                    Span span, long day);

// The index of the candle that holds the first day on or after the calendar
// day `yymmdd`; none when no day is that late or `yymmdd` is no calendar day.
std::optional<long> candle_index_from(const std::filesystem::path& dir, const std::string& file,
                                      Span span, float yymmdd);

}  // namespace qv::chart

// Days into candles, and the streaming read of a window of them.
#include "chart/candles.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "chart/ladder.h"
#include "console/records/failure.h"
#include "console/records/record_file.h"
#include "indicators/moving_average.h"
#include "indicators/rsi.h"
#include "marketdata/calendar.h"
#include "marketdata/daily_file.h"

namespace qv::chart {

namespace {

// Turns the days of a daily file into candles while the file is read. A day's date becomes its
// day, week and month keys; CandleBuilder joins neighbouring days of equal key and hands a candle
// back when the next one begins or at the end. read_window adds the averages and the R.S.I. to
// completed candles and keeps those asked for, while the index searches run the same builder only
// to count. A day's settle may enter the averages only after the builder has taken that day.
struct CivilDay {
  long year, month;
  int number;  // YYYYMMDD
};

// A daily file's date as the calendar day it stands for (marketdata/calendar.h).
std::optional<CivilDay> civil_of(float yymmdd) {
  const std::optional<int> day = day_of_yymmdd(yymmdd);
  if (!day) return std::nullopt;
  return CivilDay{*day / 10000, *day / 100 % 100, *day};
}

// Gives nothing until the window holds its full number of settles, and nothing at all for None.
std::optional<float> average_of(const SettleWindow& settles, AverageChoice choice) {
  if (choice.kind == AverageKind::None || !settles.full()) return std::nullopt;
  return choice.kind == AverageKind::Simple ? simple_average(settles) : linear_average(settles);
}

}  // namespace

DayKeys day_keys(float yymmdd) {
  const std::optional<CivilDay> c = civil_of(yymmdd);
  if (!c) return {};
  const long days = days_since_1970(c->number);
  // 1970-01-01 was a Thursday: days + 3 counts from a Monday.
  const long from_monday = days + 3;
  // Integer division rounds toward zero, so negative counts are shifted by 6 to round down: Sunday
  // 1969-12-28 is day -4, from_monday -1 and week -7 / 7 = -1, while the Monday after it gives
  // week 0.
  return {days, from_monday >= 0 ? from_monday / 7 : (from_monday - 6) / 7,
          (c->year - 1970) * 12 + c->month - 1};
}

std::optional<long> period_key(float yymmdd, Span span) {
  const DayKeys keys = day_keys(yymmdd);
  switch (span.period) {
    case Period::Day: return keys.day;
    case Period::Week: return keys.week;
    case Period::Month:
      if (!keys.month) return std::nullopt;
      // With three months to a candle, January to March 1991 are months 252 to 254 and share key
      // 84; April, 255, gives 85.
      return *keys.month / span.months;
  }
  return std::nullopt;
}

// The first settle makes no move and the next eight moves only fill slots, so the tenth settle is
// the first that can give a figure.
std::optional<float> RsiRun::add(float settle) {
  const std::optional<float> before = last_;
  last_ = settle;
  if (!before) return std::nullopt;
  const float change = static_cast<float>(points_between(settle, *before));
  const DayMove move = change > 0 ? DayMove::Up : change < 0 ? DayMove::Down : DayMove::NoChange;
  const float size = std::fabs(change);
  // Each move fills the same slot number on one side; the other side keeps its initial 0 there, so
  // both averages are taken over all the moves. An unchanged settle puts 0 in the down slot.
  if (moves_ < kRsiDays) {
    (move == DayMove::Up ? up_ : down_)[static_cast<std::size_t>(moves_)] =
        move == DayMove::NoChange ? 0 : size;
    if (++moves_ < kRsiDays) return std::nullopt;
    up_average_ = nine_day_average(up_);
    down_average_ = nine_day_average(down_);
  } else {
    const RsiAverages next = update_averages({up_average_, down_average_}, move, size);
    up_average_ = next.up;
    down_average_ = next.down;
  }
  // When no index can be worked out the averages stay as they are, and the next move carries on
  // from them.
  const Calculated<RsiFigures> figures = compute_rsi({up_average_, down_average_});
  if (!figures) return std::nullopt;
  return figures->rsi;
}

std::optional<Candle> CandleBuilder::add(const DailyRecord& day) {
  const std::optional<long> key = period_key(day.date, span_);
  std::optional<Candle> done;
  // Both keys must exist: two dates without a key would otherwise compare equal and join. In day
  // charts even two records of the same date stay separate candles.
  const bool same = open_ && span_.period != Period::Day && key && key_ && *key == *key_;
  const long index = next_day_++;
  if (!same) {
    done = std::move(open_);
    open_ = Candle{day.date, day, day.open, day.high, day.low, day.close, day.volume, std::nullopt};
    open_->last_day = index;
    key_ = key;
    volume_ = day.volume;
    return done;
  }
  Candle& c = *open_;
  c.last_day = index;
  c.last = day;
  c.high = std::max(c.high, day.high);
  c.low = std::min(c.low, day.low);
  c.close = day.close;
  volume_ += day.volume;
  c.volume = static_cast<float>(volume_);
  return done;
}

// Close, last day and its index are left alone, so at least one later day of the same key has to
// be added to set them.
void CandleBuilder::take_run(float high, float low, double volume, long days) {
  if (!open_) return;
  Candle& c = *open_;
  c.high = std::max(c.high, high);
  c.low = std::min(c.low, low);
  volume_ += volume;
  c.volume = static_cast<float>(volume_);
  next_day_ += days;
}

std::optional<Candle> CandleBuilder::finish() {
  std::optional<Candle> done = std::move(open_);
  // A moved-from optional still counts as holding a value; without the reset a second finish would
  // return an emptied candle.
  open_.reset();
  key_.reset();
  return done;
}

Window read_window(const std::filesystem::path& dir, const std::string& file, Span span,
                   AverageChoice average, long first, long count, std::optional<FileCounts> known) {
  return read_window(dir, file, span, average, {}, first, count, known);
}

Window read_window(const std::filesystem::path& dir, const std::string& file, Span span,
                   AverageChoice average, AverageChoice second, long first, long count,
                   std::optional<FileCounts> known) {
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir, file, FileMode::Read);
  Window w;
  w.first = first;
  // An average of 0 days still gets a window of one settle, so the window never has size zero.
  SettleWindow settles(std::max<std::size_t>(average.days, 1));
  SettleWindow second_settles(std::max<std::size_t>(second.days, 1));
  RsiRun rsi;
  const auto set_averages = [&](Candle& c) {
    c.average = average_of(settles, average);
    c.second_average = average_of(second_settles, second);
  };
  CandleBuilder builder(span);
  std::deque<Candle> ring;  // the last `count` candles when reading to the end
  long index = 0;           // of the next completed candle
  const auto keep = [&](Candle c) {
    // The R.S.I. takes the settle of every candle, also those before the window, because each
    // figure builds on all the moves before it.
    c.rsi = rsi.add(c.close);
    if (first < 0) {
      ring.push_back(std::move(c));
      if (static_cast<long>(ring.size()) > count) ring.pop_front();
    } else if (index >= first && index < first + count) {
      w.candles.push_back(std::move(c));
    }
    ++index;
  };
  // Reading to the end, it is not known which candles will be the last, so the averages are worked
  // out for each one.
  const auto wanted = [&] { return first < 0 || (index >= first && index < first + count); };
  DailyRecord day;
  while (read_numbered_day(*in, day, w.counts.days + 1)) {
    ++w.counts.days;
    scale_prices(day);
    // The settles so far end with the day before: the average of a candle
    // completed by this day.
    std::optional<Candle> done = builder.add(day);
    if (done) {
      if (wanted()) set_averages(*done);
      keep(std::move(*done));
      // With first 10 and count 40, reading stops once candle 49 is kept and index is 50.
      if (known && first >= 0 && index >= first + count) {
        w.counts = *known;
        return w;
      }
    }
    settles.push(day.close);
    second_settles.push(day.close);
  }
  // No later day completes the last candle, and by now its own last settle is already in the
  // averages.
  if (std::optional<Candle> done = builder.finish()) {
    if (wanted()) set_averages(*done);
    keep(std::move(*done));
  }
  w.counts.candles = index;
  if (first < 0) {
    // With 2,000 candles read and 30 in the ring, the window starts at 1970.
    w.first = index - static_cast<long>(ring.size());
    w.candles.assign(std::make_move_iterator(ring.begin()), std::make_move_iterator(ring.end()));
  }
  return w;
}

}  // namespace qv::chart

namespace qv::chart {

namespace {

// The index of the candle of the first day `wanted` takes (given its date
// and its index in the file), read streaming.
template <typename Wanted>
std::optional<long> first_candle_where(const std::filesystem::path& dir, const std::string& file,
                                       Span span, Wanted wanted) {
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir, file, FileMode::Read);
  CandleBuilder builder(span);
  long index = -1;  // of the candle the last day joined
  DailyRecord day;
  const auto values = daily_fields(day);
  for (long at = 0; !in->at_end(); ++at) {
    for (float* v : values) *v = in->read_number();
    scale_prices(day);
    // The add must stand on the left so that it runs for every day. It returns a candle whenever a
    // new one begins, except at the first day, which `at == 0` counts.
    if (builder.add(day) || at == 0) ++index;
    if (wanted(day.date, at)) return index;
  }
  return std::nullopt;
}

}  // namespace

std::optional<long> candle_index_of(const std::filesystem::path& dir, const std::string& file,
                                    Span span, long day) {
  return first_candle_where(dir, file, span, [&](float, long at) { return at == day; });
}

std::optional<long> candle_index_from(const std::filesystem::path& dir, const std::string& file,
                                      Span span, float yymmdd) {
  const std::optional<int> from = day_of_yymmdd(yymmdd);
  if (!from) return std::nullopt;
  const long from_day = days_since_1970(*from);
  // Day numbers are compared because YYMMDD values do not sort across the century: 000101 is below
  // 991231 but later. Days without a calendar date are passed over.
  return first_candle_where(dir, file, span, [&](float date, long) {
    const std::optional<int> day = day_of_yymmdd(date);
    return day && days_since_1970(*day) >= from_day;
  });
}

}  // namespace qv::chart

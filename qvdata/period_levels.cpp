// Periods of a daily file: the last complete one from the file's end, and
// every one in a range from its start.
#include "qvdata/period_levels.h"

#include <algorithm>
#include <memory>

#include "cli/currency_argument.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "marketdata/daily_file.h"
#include "qvdata/daily_reader.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

ShownDay shown_day(int day, const DailyRecord& stored) {
  ShownDay d{day, stored};
  scale_prices(d.shown);
  return d;
}

[[noreturn]] void no_calendar_day(const std::string& file, long line, float date) {
  throw ToolError(where(file, line) + "the date '" + format_file(date) +
                  "' names no day of the calendar");
}

[[noreturn]] void no_complete_period(const std::string& file, TradingPeriod kind) {
  throw ToolError(where(file) + "holds no complete " + period_name(kind) + " to make levels from");
}

// The newest two periods of days given newest first: the days are kept
// until a third period shows the second whole.
class TailPeriods {
 public:
  explicit TailPeriods(TradingPeriod kind) : kind_(kind) {}
  // False once the day belongs to neither period (the reading can stop).
  bool take(const ShownDay& d) {
    const PeriodOf p = period_of(kind_, d.day);
    if (seen_.empty() || !(p == seen_.back())) {
      if (seen_.size() == 2) return false;
      seen_.push_back(p);
    }
    days_.push_back(d);
    return true;
  }
  NewestPeriods periods() const {
    NewestPeriods out;
    if (days_.empty()) return out;
    out.newest = days_.front();
    PeriodBuilder b(kind_);
    for (auto it = days_.rbegin(); it != days_.rend(); ++it) {
      if (std::optional<PeriodDays> done = b.add(it->day, it->shown)) out.before = done;
    }
    out.last = b.finish();
    return out;
  }

 private:
  TradingPeriod kind_;
  std::vector<PeriodOf> seen_;
  std::vector<ShownDay> days_;  // newest first
};

std::unique_ptr<RecordFile> open_daily(const fs::path& dir, const std::string& file) {
  try {
    return RecordFile::open(dir, file, FileMode::Read);
  } catch (const ConsoleError& e) {
    throw ToolError(cli::read_failure_text(e, dir.string()));
  }
}

// Reads the file from its start, through the reader that names lines, until
// `each` returns false.
template <class EachDay>
void read_forward(const fs::path& dir, const std::string& file, EachDay each) {
  DailyFileReader reader(dir / file, file);
  DailyRecord rec;
  while (reader.next(rec)) {
    const std::optional<int> day = day_of_yymmdd(rec.date);
    if (!day) no_calendar_day(file, reader.record_line(), rec.date);
    if (!each(shown_day(*day, rec))) return;
  }
}

}  // namespace

NewestPeriods newest_periods(const fs::path& dir, const std::string& file, TradingPeriod kind) {
  const std::unique_ptr<RecordFile> in = open_daily(dir, file);
  TailPeriods tail(kind);
  bool redo = false;
  TailOutcome outcome = TailOutcome::NotLines;
  try {
    outcome = in->read_records_from_end(kDailyFieldCount, [&](std::span<const float> v) {
      DailyRecord rec;
      for (std::size_t i = 0; i < kDailyFieldCount; ++i) rec.*kDailyFields[i] = v[i];
      const std::optional<int> day = day_of_yymmdd(rec.date);
      if (!day) {
        redo = true;  // read again from the start, for the line to name
        return false;
      }
      return tail.take(shown_day(*day, rec));
    });
  } catch (const ConsoleError& e) {
    throw ToolError(cli::read_failure_text(e, dir.string()));
  }
  NewestPeriods out;
  if (outcome != TailOutcome::NotLines && !redo) {
    out = tail.periods();
  } else {
    // The end of the file is not plain lines of records: the read loop's own
    // reading from the start decides, and names the line of a damaged record.
    PeriodBuilder builder(kind);
    read_forward(dir, file, [&](const ShownDay& d) {
      out.newest = d;
      if (std::optional<PeriodDays> done = builder.add(d.day, d.shown))
        out.before = std::move(done);
      return true;
    });
    out.last = builder.finish();
  }
  return out;
}

PeriodDays last_complete_period(const fs::path& dir, const std::string& file, TradingPeriod kind) {
  const NewestPeriods n = newest_periods(dir, file, kind);
  if (!n.last) throw ToolError(where(file) + "holds no days yet");
  if (period_complete(n.last->period, n.last->last_day, false)) return *n.last;
  if (n.before) return *n.before;
  no_complete_period(file, kind);
}

namespace {

// The periods of a range put together from days handed oldest first.
class RangeReading {
 public:
  RangeReading(TradingPeriod kind, int from, int to, const PeriodPair& each, long skip)
      : builder_(kind), from_(from), to_(to), each_(each), skip_(skip) {}
  // False once a period has begun after the range.
  bool take(const ShownDay& d) {
    const bool in_range = d.day >= from_ && d.day <= to_;
    day_in_range_ = day_in_range_ || in_range;
    if (std::optional<PeriodDays> closed = builder_.add(d.day, d.shown)) {
      hand(std::move(*closed), true);
      open_in_range_ = false;
      if (d.day > to_) return false;  // the days after it are not read
    }
    open_in_range_ = open_in_range_ || in_range;
    return true;
  }
  void finish() {
    if (std::optional<PeriodDays> last = builder_.finish()) {
      hand(*last, period_complete(last->period, last->last_day, false));
    }
  }
  bool day_in_range() const { return day_in_range_; }
  long handed() const { return handed_; }

 private:
  void hand(PeriodDays p, bool complete) {
    if (complete && open_in_range_ && before_) {
      if (handed_++ >= skip_) each_(*before_, p);
    }
    before_ = std::move(p);
  }

  PeriodBuilder builder_;
  int from_, to_;
  const PeriodPair& each_;
  long skip_;  // periods handed already by a reading given up
  long handed_ = 0;
  std::optional<PeriodDays> before_;
  bool day_in_range_ = false;
  bool open_in_range_ = false;  // the period being put together holds a day of the range
};

// Where a reading of the range from `from` on may start: the first line of
// the second period (going back) whose days are all before it, so that the
// period before the range's first is there whole. None where the file's end
// is not plain lines of records in date order, or the file holds no such
// period.
std::optional<std::uint64_t> range_start(RecordFile& in, TradingPeriod kind, int from) {
  std::optional<PeriodOf> first, second;  // of the days before `from`, going back
  std::uint64_t start = 0;
  bool found = false;
  int later = 99991231;  // the day of the record after
  const TailOutcome t = in.read_records_from_end_at(
      kDailyFieldCount, [&](std::span<const float> v, std::uint64_t at) {
        const std::optional<int> day = day_of_yymmdd(v[0]);
        // A day that names no date is for the reading from the start to name
        // with its line; days out of order leave no place to start from.
        if (!day || *day > later) return false;
        later = *day;
        const PeriodOf p = period_of(kind, *day);
        if (!first) {
          if (*day < from) first = p;
        } else if (!(p == *first)) {
          if (!second) {
            second = p;
          } else if (!(p == *second)) {
            found = true;
            return false;
          }
        }
        start = at;
        return true;
      });
  if (t != TailOutcome::Stopped || !found) return std::nullopt;
  return start;
}

}  // namespace

void each_period_in(const fs::path& dir, const std::string& file, TradingPeriod kind, int from,
                    int to, const PeriodPair& each) {
  long handed = 0;
  bool read = false;
  bool day_in_range = false;
  if (from > 19700101) {
    // A range that starts inside the file is read from where it needs: a
    // damaged record before that is not this reading's to report.
    const std::unique_ptr<RecordFile> in = open_daily(dir, file);
    try {
      if (const std::optional<std::uint64_t> start = range_start(*in, kind, from)) {
        RangeReading r(kind, from, to, each, 0);
        bool bad = false;
        const TailOutcome t =
            in->read_records_forward(*start, kDailyFieldCount, [&](std::span<const float> v) {
              DailyRecord rec;
              for (std::size_t i = 0; i < kDailyFieldCount; ++i) rec.*kDailyFields[i] = v[i];
              const std::optional<int> day = day_of_yymmdd(rec.date);
              if (!day) {
                bad = true;
                return false;
              }
              return r.take(shown_day(*day, rec));
            });
        if (t != TailOutcome::NotLines && !bad) {
          r.finish();
          read = true;
          day_in_range = r.day_in_range();
        } else {
          handed = r.handed();  // handed over already: not again from the start
        }
      }
    } catch (const ConsoleError& e) {
      throw ToolError(cli::read_failure_text(e, dir.string()));
    }
  }
  if (!read) {
    // From the start, through the reader that names the line of a damaged
    // record.
    RangeReading r(kind, from, to, each, handed);
    read_forward(dir, file, [&](const ShownDay& d) { return r.take(d); });
    r.finish();
    day_in_range = r.day_in_range();
  }
  if (!day_in_range) {
    const bool open_start = from <= 19700101, open_end = to >= 20691231;
    throw ToolError(where(file) + "holds no day" + (open_start ? "" : " from " + iso_date(from)) +
                    (open_end ? (open_start ? "" : " on") : " up to " + iso_date(to)));
  }
}

}  // namespace qv::data

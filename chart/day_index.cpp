// The index of a long daily file: counted and surveyed beside the chart,
// read from wherever the chart stands.
#include "chart/day_index.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "console/records/failure.h"
#include "console/records/record_file.h"
#include "indicators/moving_average.h"
#include "marketdata/daily_file.h"

namespace qv::chart {

namespace {

DailyRecord record_of(std::span<const float> v) {
  DailyRecord d;
  for (std::size_t i = 0; i < kDailyFieldCount; ++i) d.*kDailyFields[i] = v[i];
  return d;
}

// The days before a candle's last day that its average takes.
long reach_of(AverageChoice c) {
  return c.kind == AverageKind::None ? 0L : static_cast<long>(c.days) - 1;
}

std::optional<float> average_of(const SettleWindow& settles, AverageChoice choice) {
  if (choice.kind == AverageKind::None || !settles.full()) return std::nullopt;
  return choice.kind == AverageKind::Simple ? simple_average(settles) : linear_average(settles);
}

// Day candles of `newest_first` (day `from` the oldest, its prices as the
// file holds them) from day `first` on into `w`, each with its averages.
void add_day_candles(const std::vector<DailyRecord>& newest_first, long from, long first,
                     AverageChoice average, AverageChoice second, Window& w) {
  SettleWindow settles(std::max<std::size_t>(average.days, 1));
  SettleWindow second_settles(std::max<std::size_t>(second.days, 1));
  CandleBuilder builder(Span(Period::Day), from);
  long day = from;
  for (auto d = newest_first.rbegin(); d != newest_first.rend(); ++d) {
    DailyRecord r = *d;
    scale_prices(r);
    settles.push(r.close);
    second_settles.push(r.close);
    builder.add(r);
    if (day++ < first) continue;
    Candle c = *builder.finish();
    c.average = average_of(settles, average);
    c.second_average = average_of(second_settles, second);
    w.candles.push_back(std::move(c));
  }
}

// Up to `want` days read back from `end`, the `skip` nearest it passed over,
// newest first; `at_start` set when the file's first day was among them.
// None where a line on the way is not one record.
std::optional<std::vector<DailyRecord>> days_before(RecordFile& in, std::uint64_t end, long skip,
                                                    long want, bool* at_start) {
  std::vector<DailyRecord> days;
  long passed = 0;
  const TailOutcome t =
      in.read_records_before(end, kDailyFieldCount, [&](std::span<const float> v, std::uint64_t) {
        if (passed++ >= skip) days.push_back(record_of(v));
        return static_cast<long>(days.size()) < want;
      });
  if (t == TailOutcome::NotLines) return std::nullopt;
  *at_start = t == TailOutcome::AtStart;
  return days;
}

// The date and the settle are what the survey needs of a day, and the high,
// the low and the volume for its pieces.
constexpr std::uint32_t kDateAndSettle = 1u << 0 | 1u << 4;
constexpr std::uint32_t kSurveyed = kDateAndSettle | 1u << 2 | 1u << 3 | 1u << 5;

const Span kSpans[3] = {Span(Period::Day), Span(Period::Week), Span(Period::Month, 1)};

}  // namespace

DayIndex::DayIndex(std::filesystem::path dir, std::string file)
    : dir_(std::move(dir)), file_(std::move(file)) {}

std::shared_ptr<DayIndex> DayIndex::open(const std::filesystem::path& dir, const std::string& file,
                                         bool beside) {
  std::shared_ptr<DayIndex> index(new DayIndex(dir, file));
  {
    const std::unique_ptr<RecordFile> in = RecordFile::open(dir, file, FileMode::Read);
    index->size_ = in->opened_size();
    index->identity_ = in->identity();
  }
  if (::pipe2(index->ready_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw ConsoleError(Failure::CannotRead, file);
  }
  if (!beside || index->size_ < kAtOnceBytes) {
    index->count();
    index->survey_when_asked_ = true;
    return index;
  }
  index->beside_ = true;
  return index;
}

void DayIndex::begin() const {
  if (!beside_) return;
  std::call_once(begun_, [this] {
    // The threads take no signal: the chart's own thread answers them.
    DayIndex* self = const_cast<DayIndex*>(this);  // never made const: only read through it
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    self->counter_ = std::thread([self] { self->count(); });
    self->surveyor_ = std::thread([self] { self->survey(); });
    self->rsi_runner_ = std::thread([self] { self->survey_rsi(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  });
}

DayIndex::~DayIndex() {
  stop_ = true;
  for (std::thread* t : {&counter_, &surveyor_, &rsi_runner_}) {
    if (t->joinable()) t->join();
  }
  for (const int fd : ready_) {
    if (fd >= 0) ::close(fd);
  }
}

void DayIndex::say_ready() const {
  const char word = 1;
  // A full pipe already says it.
  [[maybe_unused]] const ssize_t n = ::write(ready_[1], &word, 1);
}

void DayIndex::took_word() const {
  char words[16];
  while (::read(ready_[0], words, sizeof words) > 0) {
  }
}

void DayIndex::count() {
  std::optional<Counted> c;
  try {
    const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
    Counted counted;
    const std::optional<std::uint64_t> days =
        in->count_record_lines(static_cast<std::uint64_t>(kBlock), &counted.starts);
    if (days && *days > 0 && unchanged(*in)) {
      counted.days = static_cast<long>(*days);
      c = std::move(counted);
    }
  } catch (const ConsoleError&) {
    // Not counted: the reading from the start says what is wrong.
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    counted_ = std::move(c);
    counting_done_ = true;
    if (!counted_) failed_ = true;
  }
  changed_.notify_all();
  say_ready();
}

namespace {

// Whether each day begins a candle of one span, as CandleBuilder begins one.
struct Starts {
  std::optional<long> before;
  bool any = false;
  bool begins(std::optional<long> key, bool days) {
    const bool b = !any || days || !key || !before || *key != *before;
    before = key;
    any = true;
    return b;
  }
};

std::optional<long> key_in(const DayKeys& keys, int p) {
  return p == 0 ? keys.day : p == 1 ? keys.week : keys.month;
}

}  // namespace

// One run of whole blocks of days surveyed on its own: its candles counted
// as if its first day began one of each span, which the joining of the runs
// then puts right.
struct DayIndex::Stretch {
  long from = 0, to = 0;  // days
  std::uint64_t offset = 0;
  bool read = false;
  std::vector<Piece> pieces;
  std::vector<long> latest;
  std::vector<Mark> marks[3];
  std::optional<Mark> second[3];  // the first candle begun after its first day, in its first block
  std::optional<long> first_key[3], last_key[3];
  long candles[3] = {0, 0, 0};
};

void DayIndex::survey_stretch(Stretch& r) const {
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return;
  Starts starts[3];
  long next_mark[3] = {r.from, r.from, r.from};
  long day = r.from;
  const TailOutcome t = in->read_records_forward_at(
      r.offset, kDailyFieldCount,
      [&](std::span<const float> v, std::uint64_t at) {
        if (stop_) return false;
        DailyRecord d;
        d.high = v[2];
        d.low = v[3];
        scale_prices(d);
        const DayKeys keys = day_keys(v[0]);
        if (day % kPiece == 0 || r.pieces.empty()) {
          const auto m = static_cast<std::int32_t>(keys.month.value_or(0));
          r.pieces.push_back(Piece{at, d.high, d.low, 0, m, m, m, true});
        }
        Piece& piece = r.pieces.back();
        piece.high = std::max(piece.high, d.high);
        piece.low = std::min(piece.low, d.low);
        piece.volume += v[5];
        piece.calendar = piece.calendar && keys.month.has_value();
        if (keys.month) {
          const auto m = static_cast<std::int32_t>(*keys.month);
          piece.earliest = std::min(piece.earliest, m);
          piece.latest = std::max(piece.latest, m);
        }
        const std::size_t block = static_cast<std::size_t>((day - r.from) / kBlock);
        if (block >= r.latest.size()) r.latest.push_back(LONG_MIN);
        if (keys.day) r.latest[block] = std::max(r.latest[block], *keys.day);
        for (int p = 0; p < 3; ++p) {
          const std::optional<long> key = key_in(keys, p);
          if (day == r.from) r.first_key[p] = key;
          r.last_key[p] = key;
          if (!starts[p].begins(key, p == 0)) continue;
          const Mark mark{at, day, r.candles[p]};
          if (day >= next_mark[p]) {
            r.marks[p].push_back(mark);
            next_mark[p] = (day / kBlock + 1) * kBlock;
          } else if (!r.second[p]) {
            r.second[p] = mark;
          }
          ++r.candles[p];
        }
        return ++day < r.to;
      },
      kSurveyed);
  r.read = (t == TailOutcome::Stopped || t == TailOutcome::AtStart) && day == r.to;
}

void DayIndex::survey() {
  std::optional<Survey> result;
  wait_counted();
  try {
    if (counted_) {
      // Runs of whole blocks, one a thread, joined in order.
      const long blocks = static_cast<long>(counted_->starts.size());
      const long threads =
          std::clamp<long>(beside_ ? std::thread::hardware_concurrency() : 1, 1, 4);
      const long each = (blocks + threads - 1) / std::min(threads, blocks);
      std::vector<Stretch> stretches;
      for (long b = 0; b < blocks; b += each) {
        Stretch r;
        r.from = b * kBlock;
        r.to = std::min(counted_->days, (b + each) * kBlock);
        r.offset = counted_->starts[static_cast<std::size_t>(b)];
        r.pieces.reserve(static_cast<std::size_t>((r.to - r.from) / kPiece + 1));
        stretches.push_back(std::move(r));
      }
      std::vector<std::thread> workers;
      for (std::size_t i = 1; i < stretches.size(); ++i) {
        workers.emplace_back([this, r = &stretches[i]] { survey_stretch(*r); });
      }
      survey_stretch(stretches[0]);
      for (std::thread& w : workers) w.join();
      Survey s;
      s.pieces.reserve(static_cast<std::size_t>(counted_->days / kPiece + 1));
      s.latest.reserve(static_cast<std::size_t>(blocks));
      bool sound = true;
      const Stretch* before = nullptr;
      for (Stretch& r : stretches) {
        sound = sound && r.read;
        s.pieces.insert(s.pieces.end(), r.pieces.begin(), r.pieces.end());
        s.latest.insert(s.latest.end(), r.latest.begin(), r.latest.end());
        r.pieces = {};
        r.latest = {};
        for (int p = 0; p < 3; ++p) {
          // A first day of the key the run before ended with begins no candle.
          const bool joins = p != 0 && before && before->last_key[p] && r.first_key[p] &&
                             *before->last_key[p] == *r.first_key[p];
          const long shift = s.candles[p] - (joins ? 1 : 0);
          for (std::size_t k = 0; k < r.marks[p].size(); ++k) {
            Mark m = k == 0 && joins ? r.second[p].value_or(Mark{0, -1, 0}) : r.marks[p][k];
            if (m.day < 0) continue;
            m.candle += shift;
            s.marks[p].push_back(m);
          }
          s.candles[p] += r.candles[p] - (joins ? 1 : 0);
        }
        before = &r;
      }
      s.days = counted_->days;
      if (sound) result = std::move(s);
    }
  } catch (const ConsoleError&) {
    // Not surveyed: the reading from the start says what is wrong.
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    survey_ = std::move(result);
    survey_done_ = true;
    if (!survey_) failed_ = true;
  }
  changed_.notify_all();
  say_ready();
}

void DayIndex::survey_rsi() {
  std::optional<RsiMarks> result;
  try {
    const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
    RsiMarks s;
    Starts starts[3];
    RsiRun runs[3];
    long candles[3] = {0, 0, 0};    // begun so far
    long next_mark[3] = {0, 0, 0};  // the day from which the next block's mark is due
    float settle_before = 0;
    long day = 0;
    const TailOutcome t = in->read_records_forward_at(
        0, kDailyFieldCount,
        [&](std::span<const float> v, std::uint64_t at) {
          if (stop_) return false;
          DailyRecord d;
          d.close = v[4];
          scale_prices(d);
          const DayKeys keys = day_keys(v[0]);
          for (int p = 0; p < 3; ++p) {
            if (!starts[p].begins(key_in(keys, p), p == 0)) continue;
            if (day > 0) runs[p].add(settle_before);  // the candle before is complete
            if (day >= next_mark[p]) {
              s.marks[p].push_back(Mark{at, day, candles[p]});
              s.runs[p].push_back(runs[p]);
              next_mark[p] = (day / kBlock + 1) * kBlock;
            }
            ++candles[p];
          }
          settle_before = d.close;
          ++day;
          return true;
        },
        kDateAndSettle);
    if (t == TailOutcome::AtStart && day > 0 && unchanged(*in)) {
      s.days = day;
      for (std::vector<RsiRun>& r : s.runs) r.shrink_to_fit();
      result = std::move(s);
    }
  } catch (const ConsoleError&) {
    // Not surveyed: the reading from the start says what is wrong.
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The counting ends first, so that the R.S.I. never stands without it.
    changed_.wait(lock, [&] { return counting_done_; });
    rsi_ = std::move(result);
    rsi_done_ = true;
    // A run that does not agree with the count read another file.
    if (!rsi_ || !counted_ || counted_->days != rsi_->days) {
      rsi_.reset();
      failed_ = true;
    }
  }
  changed_.notify_all();
  say_ready();
}

bool DayIndex::counted() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return counting_done_;
}

void DayIndex::wait_for(const bool& done, std::once_flag* once, void (DayIndex::*stage)()) const {
  begin();
  if (survey_when_asked_ && once) {
    // The index is never made const: only its readings are.
    std::call_once(*once, [this, stage] { (const_cast<DayIndex*>(this)->*stage)(); });
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done; });
}

void DayIndex::wait_counted() const { wait_for(counting_done_, nullptr, nullptr); }

void DayIndex::wait_surveyed() const { wait_for(survey_done_, &surveyed_once_, &DayIndex::survey); }

void DayIndex::wait_rsi() const { wait_for(rsi_done_, &rsi_once_, &DayIndex::survey_rsi); }

bool DayIndex::rsi_ready() const {
  begin();
  if (survey_when_asked_) wait_rsi();
  const std::lock_guard<std::mutex> lock(mutex_);
  return rsi_done_;
}

bool DayIndex::failed() const {
  if (survey_when_asked_) wait_surveyed();
  const std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

bool DayIndex::written_since() const {
  try {
    return !unchanged(*RecordFile::open(dir_, file_, FileMode::Read));
  } catch (const ConsoleError&) {
    return false;  // gone or unreadable: the reading from the start says so
  }
}

long DayIndex::days() const {
  wait_counted();
  return counted_ ? counted_->days : 0;
}

std::optional<long> DayIndex::candles(Span span) const {
  if (!holds(span)) return std::nullopt;
  if (span.period == Period::Day) {
    wait_counted();
    if (!counted_) return std::nullopt;
    return counted_->days;
  }
  wait_surveyed();
  if (!survey_) return std::nullopt;
  return survey_->candles[static_cast<int>(span.period)];
}

std::size_t DayIndex::mark_at_or_before(Period p, long day, bool rsi) const {
  const std::vector<Mark>& marks = marks_of(p, rsi);
  const auto at = std::upper_bound(marks.begin(), marks.end(), day,
                                   [](long d, const Mark& m) { return d < m.day; });
  return at == marks.begin() ? 0 : static_cast<std::size_t>(at - marks.begin() - 1);
}

std::size_t DayIndex::mark_of_candle(Period p, long candle, bool rsi) const {
  const std::vector<Mark>& marks = marks_of(p, rsi);
  const auto at = std::upper_bound(marks.begin(), marks.end(), candle,
                                   [](long c, const Mark& m) { return c < m.candle; });
  return at == marks.begin() ? 0 : static_cast<std::size_t>(at - marks.begin() - 1);
}

std::optional<Window> DayIndex::read_last(long count, AverageChoice average, AverageChoice second,
                                          bool* whole) const {
  const long reach = std::max(reach_of(average), reach_of(second));
  const long wanted = std::max(count, 0L) + reach;
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return std::nullopt;
  const std::optional<std::vector<DailyRecord>> days = days_before(*in, size_, 0, wanted, whole);
  if (!days || days->empty()) return std::nullopt;
  // Indexed from the first day read: the caller knows no more before the count.
  const long held = static_cast<long>(days->size());
  Window w;
  w.first = std::max(0L, held - std::max(count, 0L));
  w.counts = {held, held};
  add_day_candles(*days, 0, w.first, average, second, w);
  return w;
}

std::optional<Window> DayIndex::read(Span span, long first, long count, AverageChoice average,
                                     AverageChoice second, bool rsi) const {
  if (!holds(span)) return std::nullopt;
  const Period p = span.period;
  const bool by_survey = p != Period::Day || rsi;
  if (by_survey) {
    wait_surveyed();
    if (rsi) wait_rsi();
    if (!survey_ || (rsi && !rsi_)) return std::nullopt;
  } else {
    wait_counted();
    if (!counted_) return std::nullopt;
  }
  const long total = p == Period::Day ? counted_->days : survey_->candles[static_cast<int>(p)];
  first = std::clamp<long>(first, 0, total);
  const long to = std::min(total, first + std::max(count, 0L));
  Window w;
  w.first = first;
  w.counts = {counted_->days, total};
  if (first >= to) return w;

  // Where reading starts: a candle's first day, far enough back for the
  // averages of the first candle wanted.
  const long reach = std::max(reach_of(average), reach_of(second));
  Mark start;
  RsiRun run;
  if (by_survey) {
    std::size_t k = mark_of_candle(p, first, rsi);
    if (reach > 0) k = mark_at_or_before(p, marks_of(p, rsi)[k].day - reach, rsi);
    start = marks_of(p, rsi)[k];
    if (rsi) run = rsi_->runs[static_cast<int>(p)][k];
  } else {
    const long block = std::max(0L, first - reach) / kBlock;
    start = Mark{counted_->starts[static_cast<std::size_t>(block)], block * kBlock, block * kBlock};
  }

  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return std::nullopt;  // written to since it was counted
  if (!by_survey) {
    // Days without the survey: back from the next block kept (or the file's
    // end) where that is nearer, so that no day far before them is read.
    const long from = std::max(0L, first - reach);
    const long next = (to + kBlock - 1) / kBlock;
    const long back_from = std::min(next * kBlock, counted_->days);
    if (back_from - from < to - start.day) {
      const std::uint64_t end =
          back_from == counted_->days ? size_ : counted_->starts[static_cast<std::size_t>(next)];
      bool at_start = false;
      const std::optional<std::vector<DailyRecord>> days =
          days_before(*in, end, back_from - to, to - from, &at_start);
      if (!days || static_cast<long>(days->size()) != to - from) return std::nullopt;
      add_day_candles(*days, from, first, average, second, w);
      return w;
    }
  }
  SettleWindow settles(std::max<std::size_t>(average.days, 1));
  SettleWindow second_settles(std::max<std::size_t>(second.days, 1));
  CandleBuilder builder(span, start.day);
  long index = start.candle;  // of the next candle completed
  const auto keep = [&](Candle c) {
    if (rsi) c.rsi = run.add(c.close);
    if (index >= first) {
      c.average = average_of(settles, average);
      c.second_average = average_of(second_settles, second);
      w.candles.push_back(std::move(c));
    }
    ++index;
  };
  const TailOutcome t = in->read_records_forward_at(
      start.offset, kDailyFieldCount, [&](std::span<const float> v, std::uint64_t) {
        DailyRecord d = record_of(v);
        scale_prices(d);
        // The settles so far end with the day before: the average of a
        // candle completed by this day.
        if (std::optional<Candle> done = builder.add(d)) {
          keep(std::move(*done));
          if (index >= to) return false;
        }
        settles.push(d.close);
        second_settles.push(d.close);
        return true;
      });
  if (t == TailOutcome::NotLines) return std::nullopt;
  if (t == TailOutcome::AtStart) {
    if (std::optional<Candle> done = builder.finish()) keep(std::move(*done));
  }
  if (static_cast<long>(w.candles.size()) != to - first) return std::nullopt;  // fewer than counted
  return w;
}

std::optional<long> DayIndex::candle_of_day(Span span, long day) const {
  if (!holds(span)) return std::nullopt;
  if (span.period == Period::Day) return day;
  wait_surveyed();
  if (!survey_) return std::nullopt;
  const Mark start = marks_of(span.period, false)[mark_at_or_before(span.period, day)];
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return std::nullopt;
  CandleBuilder builder(span, start.day);
  long index = start.candle;
  long at = start.day;
  std::optional<long> found;
  const TailOutcome t = in->read_records_forward_at(
      start.offset, kDailyFieldCount,
      [&](std::span<const float> v, std::uint64_t) {
        if (builder.add(record_of(v)) && at > start.day) ++index;
        if (at++ == day) found = index;
        return !found;
      },
      kDateAndSettle);
  if (t == TailOutcome::NotLines) return std::nullopt;
  return found;
}

std::optional<long> DayIndex::first_day_from(long since_1970) const {
  wait_surveyed();
  if (!survey_) return std::nullopt;
  const std::vector<long>& latest = survey_->latest;
  const auto block = std::find_if(latest.begin(), latest.end(),
                                  [&](long l) { return l != LONG_MIN && l >= since_1970; });
  if (block == latest.end()) return -1;
  const Mark& start = survey_->marks[0][static_cast<std::size_t>(block - latest.begin())];
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return std::nullopt;
  long at = start.day;
  std::optional<long> found;
  const TailOutcome t = in->read_records_forward_at(
      start.offset, kDailyFieldCount,
      [&](std::span<const float> v, std::uint64_t) {
        const std::optional<long> key = period_key(v[0], Span(Period::Day));
        if (key && *key >= since_1970) found = at;
        ++at;
        return !found;
      },
      kDateAndSettle);
  if (t == TailOutcome::NotLines || !found) return std::nullopt;
  return found;
}

std::optional<Window> DayIndex::read_months(int months, AverageChoice average,
                                            AverageChoice second) const {
  wait_surveyed();
  if (!survey_ || months < 2) return std::nullopt;
  const Span span(Period::Month, months);
  const std::vector<Piece>& pieces = survey_->pieces;
  const long n = static_cast<long>(pieces.size());
  const long days = survey_->days;
  const long reach = std::max(reach_of(average), reach_of(second));
  // A piece whose days all fall in one run of months: the same key.
  const auto one_key = [&](long j) -> std::optional<long> {
    const Piece& p = pieces[static_cast<std::size_t>(j)];
    if (!p.calendar || p.earliest / months != p.latest / months) return std::nullopt;
    return p.earliest / months;
  };
  const std::unique_ptr<RecordFile> in = RecordFile::open(dir_, file_, FileMode::Read);
  if (!unchanged(*in)) return std::nullopt;

  Window w;
  SettleWindow settles(std::max<std::size_t>(average.days, 1));
  SettleWindow second_settles(std::max<std::size_t>(second.days, 1));
  CandleBuilder builder(span);
  RsiRun run;
  const auto keep = [&](Candle c) {
    c.rsi = run.add(c.close);
    c.average = average_of(settles, average);
    c.second_average = average_of(second_settles, second);
    w.candles.push_back(std::move(c));
  };
  // Days [from, to) into the candles, the `reach` days before `from` into
  // the averages' settles only.
  const auto add_days = [&](long from, long to) {
    if (from >= to) return true;
    // The settles up to the last day of a candle that `from` completes.
    const long warm = std::max(0L, from - reach - 1);
    long day = warm / kPiece * kPiece;
    const TailOutcome t =
        in->read_records_forward_at(pieces[static_cast<std::size_t>(day / kPiece)].offset,
                                    kDailyFieldCount, [&](std::span<const float> v, std::uint64_t) {
                                      const long at = day++;
                                      if (at < warm) return true;
                                      DailyRecord d = record_of(v);
                                      scale_prices(d);
                                      if (at >= from) {
                                        if (std::optional<Candle> done = builder.add(d))
                                          keep(std::move(*done));
                                      }
                                      settles.push(d.close);
                                      second_settles.push(d.close);
                                      return day < to;
                                    });
    return t != TailOutcome::NotLines && day == to;
  };
  long parsed_from = 0;  // the first day not yet taken
  for (long j = 1; j + 1 < n; ++j) {
    // A piece inside one candle that the pieces on both sides share: taken
    // as a whole, the days before it read first.
    const std::optional<long> key = one_key(j);
    const Piece& next = pieces[static_cast<std::size_t>(j + 1)];
    if (!key || !next.calendar || next.first_month / months != *key) continue;
    if (!add_days(parsed_from, j * kPiece)) return std::nullopt;
    if (builder.open_key() != key) {
      parsed_from = j * kPiece;  // the candle begins inside it: read as days
      continue;
    }
    const Piece& p = pieces[static_cast<std::size_t>(j)];
    builder.take_run(p.high, p.low, p.volume, kPiece);
    parsed_from = (j + 1) * kPiece;
  }
  if (!add_days(parsed_from, days)) return std::nullopt;
  if (std::optional<Candle> done = builder.finish()) keep(std::move(*done));
  w.first = 0;
  w.counts = {days, static_cast<long>(w.candles.size())};
  return w;
}

}  // namespace qv::chart

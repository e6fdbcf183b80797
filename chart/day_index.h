// Where the days of a long daily file stand, so that a chart anywhere in it
// costs the days it shows. The last days are read from the file's end at
// once; meanwhile the file is counted by its line ends (the line start of
// every kBlock-th day kept), and then surveyed: for days, weeks and months
// the first candle of each block, where its line starts and its index among
// all the candles, each block's latest date and the extremes and volume of
// each piece of kPiece days, in runs of blocks read at once on as many
// threads; and, in one run from the first day, the R.S.I. of the candles
// before each block's first. They run beside the chart on threads of their
// own for a long file, and each says when it is done on a descriptor the
// chart's wait watches. Memory: a few hundred bytes a block.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chart/candles.h"
#include "console/records/record_file.h"

namespace qv::chart {

class DayIndex {
 public:
  static constexpr long kBlock = 4096;
  // Files shorter than this are counted at once, before the first paint,
  // and surveyed when a reading first needs it (a thousand days take a
  // fraction of a millisecond).
  static constexpr std::uint64_t kAtOnceBytes = std::uint64_t{1} << 20;

  // The index of `file` in `dir`: a short one counted at once; a long one
  // (when `beside`) counted and surveyed on threads of their own from
  // begin(), or from the first wait for them. Throws ConsoleError as
  // read_window when the file cannot be opened.
  static std::shared_ptr<DayIndex> open(const std::filesystem::path& dir, const std::string& file,
                                        bool beside = true);
  ~DayIndex();
  // Starts the counting and the survey of a long file beside the caller
  // (once; after the first paint, which needs neither).
  void begin() const;
  DayIndex(const DayIndex&) = delete;
  DayIndex& operator=(const DayIndex&) = delete;

  // The last `count` day candles with their averages (no R.S.I.), read from
  // the file's end: none where the lines on the way are not plain records.
  // `whole` is set when they are every day the file holds.
  std::optional<Window> read_last(long count, AverageChoice average, AverageChoice second,
                                  bool* whole) const;

  // Whether the counting has ended, at once; the waits block until it (or
  // the survey) has. A file that proved not to be plain lines of records, or
  // changed under the reading, ends both with failed() true.
  bool counted() const;
  void wait_counted() const;
  void wait_surveyed() const;
  // The R.S.I. of every candle needs a run from the file's first day, made
  // beside the survey: a reading with the R.S.I. waits for it.
  void wait_rsi() const;
  // Whether that run has ended, at once (for a short file, run here first).
  bool rsi_ready() const;
  bool failed() const;
  // Whether the file has been written (or another put in its place) since
  // it was opened: then no reading goes through this index.
  bool written_since() const;
  // Readable once a stage has ended; drained by took_word().
  int ready_fd() const { return ready_[0]; }
  void took_word() const;

  // After the counting: the days. After the survey: the candles of a span
  // of days, weeks or single months (none for candles of several months,
  // which the survey does not hold).
  long days() const;
  std::optional<long> candles(Span span) const;
  static bool holds(Span span) { return span.period != Period::Month || span.months == 1; }
  static constexpr long kPiece = 512;

  // The candles [first, first + count) of `span` with their averages, and
  // their R.S.I. when `rsi`: after the counting for days without the R.S.I.,
  // after the survey for the rest (wait for it first). None where a line on
  // the way is not one record or the file has changed.
  std::optional<Window> read(Span span, long first, long count, AverageChoice average,
                             AverageChoice second, bool rsi) const;
  // After the survey: the index of the candle of `span` holding day `day`,
  // and the first day dated on or after the calendar day `since_1970`
  // (days since 1970-01-01), -1 for none. None where a line on the way is
  // not one record.
  std::optional<long> candle_of_day(Span span, long day) const;
  std::optional<long> first_day_from(long since_1970) const;
  // After the survey: every candle of `months` months (more than one) with
  // its averages and R.S.I., from the survey's pieces of days wherever a
  // candle runs through a whole piece, and from the days elsewhere. None
  // where a line on the way is not one record.
  std::optional<Window> read_months(int months, AverageChoice average, AverageChoice second) const;

 private:
  DayIndex(std::filesystem::path dir, std::string file);
  void count();
  void survey();
  void survey_rsi();
  void say_ready() const;
  // Waits until `done`, having run `stage` here first for a short file.
  void wait_for(const bool& done, std::once_flag* once, void (DayIndex::*stage)()) const;
  struct Stretch;
  void survey_stretch(Stretch& r) const;

  // Where reading may start for a span: the line of a day that begins a
  // candle, and that candle's index.
  struct Mark {
    std::uint64_t offset = 0;
    long day = 0;
    long candle = 0;
  };
  struct Counted {
    long days = 0;
    std::vector<std::uint64_t> starts;  // of days 0, kBlock, 2 kBlock ...
  };
  // kPiece days taken as a whole: where the first starts, their highest high
  // and lowest low (scaled), their volume, the month (since 1970) of the
  // first and the earliest and latest month among them; `calendar` when
  // every date is a calendar day.
  struct Piece {
    std::uint64_t offset = 0;
    float high = 0, low = 0;
    double volume = 0;
    std::int32_t first_month = 0, earliest = 0, latest = 0;
    bool calendar = true;
  };
  struct Survey {
    std::vector<Piece> pieces;
    std::vector<Mark> marks[3];   // by Period: for each block, its first candle's
    long candles[3] = {0, 0, 0};  // of the whole file
    std::vector<long> latest;     // each block's latest calendar day (LONG_MIN for none)
    long days = 0;
  };
  // The same marks with the R.S.I. of the candles before each, from one
  // run over the file's settles from its first day.
  struct RsiMarks {
    std::vector<Mark> marks[3];
    std::vector<RsiRun> runs[3];  // the R.S.I. of the candles before each mark's
    long days = 0;
  };
  const std::vector<Mark>& marks_of(Period p, bool rsi) const {
    return (rsi ? rsi_->marks : survey_->marks)[static_cast<int>(p)];
  }
  // The index among marks_of(p, rsi) of the last mark at or before a day,
  // or a candle (the first mark where none is).
  std::size_t mark_at_or_before(Period p, long day, bool rsi = false) const;
  std::size_t mark_of_candle(Period p, long candle, bool rsi = false) const;

  std::filesystem::path dir_;
  std::string file_;
  std::uint64_t size_ = 0;  // when opened
  // The file as opened: every reading checks that it is still the one
  // counted, for a file put in its place may hold as many bytes.
  FileIdentity identity_;
  bool unchanged(const RecordFile& in) const { return in.identity() == identity_; }
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<Counted> counted_;
  std::optional<Survey> survey_;
  std::optional<RsiMarks> rsi_;
  bool counting_done_ = false, survey_done_ = false, rsi_done_ = false, failed_ = false;
  std::atomic<bool> stop_{false};
  bool beside_ = false;  // the survey on threads of its own
  // A short file is surveyed by the first reading that needs it.
  bool survey_when_asked_ = false;
  mutable std::once_flag surveyed_once_, rsi_once_, begun_;
  int ready_[2] = {-1, -1};
  std::thread counter_, surveyor_, rsi_runner_;
};

}  // namespace qv::chart

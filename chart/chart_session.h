// One chart session: the currency's daily file, the window of candles read
// from it, the cursor, the period and the overlays, moved by keys. Knows
// nothing of the terminal: it is given keys and a size and draws a grid.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/candles.h"
#include "chart/chart_draw.h"
#include "chart/day_index.h"
#include "console/model/terminal.h"
#include "marketdata/currency.h"

namespace qv::chart {

enum class Key {
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  End,
  Zoom,
  Pivot,
  Fibonacci,
  Average,
  SecondAverage,
  AverageDays,  // type the averages' lengths
  GoTo,         // type a date to go to
  Bars,         // bars or candles
  Contract,     // the contract's high and low
  Volume,       // the pane of volume and open interest
  Rsi,          // the pane of the R.S.I.
  Steps,        // the levels each candle was traded against
  StepMethod,   // the steps' next pivot method
  StepPeriod,   // the steps' next period (day, week, month)
  MoreDays,
  FewerDays,
  Ladder,
  LadderUp,    // the ladder one rung towards the higher levels
  LadderDown,  // and towards the lower
  Forward,     // type the forward for the cash values
  Enter,
  Backspace,
  Help,
  Print,
  Quit,
  Other
};

// The key a character stands for ('h', 'l', 'z', '?', 'q', Escape ...).
Key key_of_char(int ch);

// What qvchart says on standard error once the terminal is as it was, when
// the run printed anything, so that the user learns where the printouts
// went: "2 printouts appended to '/data/LPT1.TXT'", or "sent to the print
// command '...'" for a QV_PRINTER of "|command". Empty for none.
std::string printouts_told(int printouts, std::string_view destination);

class ChartSession {
 public:
  // Reads the last candles of the currency's daily file in `dir`. Throws
  // ConsoleError when the file cannot be read (missing, damaged), and
  // EmptyFile when it holds no day.
  // With a `forward`, the ladder shows every level's cash value for it.
  ChartSession(std::filesystem::path dir, const Currency& currency,
               std::optional<float> forward = std::nullopt,
               AverageChoice average = {AverageKind::None, 20},
               AverageChoice second = {AverageKind::None, 50});

  struct EmptyFile {
    std::string file;
  };

  void resize(int width, int height);
  // Readable when the counting or the survey of a long file has ended
  // beside the chart (-1 for none); then poll() takes what it found, and
  // says whether the chart is to be drawn again.
  int ready_fd() const;
  bool poll();
  // Starts the counting of a long file beside the chart, once it is drawn.
  void begin_count() const {
    if (index_) index_->begin();
  }
  // Whether the file's days are still being counted: the title then says
  // so, and the first key waits for the count.
  bool counting() const { return uncounted_; }
  // Waits for the count, when there is one to wait for, and takes it.
  void take_count();
  // Waits for whatever the chart shown is still waiting for (the count, the
  // R.S.I. from the first day) and takes it: for a chart on paper.
  void settle();
  // Waits for the survey of a long file's weeks, months and R.S.I. (which a
  // zoom, a date or the R.S.I. pane would wait for), for a measurement.
  void wait_for_survey() const {
    if (index_) index_->wait_surveyed();
  }
  // False when the key ends the session. `typed` is the character the key
  // was, for a line being typed on the status line (0 for none). A key
  // whose reading finds the file damaged (a record that is not one, in the
  // middle of a long file) leaves the chart as it was and says so on the
  // status line.
  bool key(Key k, Printer* printer = nullptr, char32_t typed = 0);
  Grid draw(Glyphs glyphs) const;
  // The candles on the screen, oldest first, and the levels each is drawn
  // against as steps (empty while the steps are off).
  std::vector<Candle> shown() const;
  std::vector<std::optional<MethodLevels>> steps_shown() const;

  long cursor() const { return cursor_; }  // among all the file's candles
  long view_first() const { return view_first_; }
  Period period() const { return period_; }
  int months() const { return months_; }  // a candle's months when the period is Month
  const Overlays& overlays() const { return overlays_; }
  std::optional<float> forward() const { return forward_; }
  bool averaging() const {
    return overlays_.average.kind != AverageKind::None ||
           overlays_.second.kind != AverageKind::None;
  }
  bool bars() const { return bars_; }
  bool typing() const { return prompt_.has_value(); }
  const FileCounts& counts() const { return counts_; }
  std::size_t candles_held() const { return window_.candles.size(); }
  int reads() const { return reads_; }  // passes over the file so far

  // The chart as plain text lines for the printer: ASCII, blanks at the end
  // of a line cut, no key bar; the size of the terminal, or 80 x 25 where
  // the terminal is too small for the chart.
  std::vector<std::string> print_lines() const;

  // The cursor to the candle of the first day on or after `yymmdd`; the
  // status line's message (empty when the cursor went there).
  std::string go_to_day(float yymmdd);
  const std::string& message() const { return message_; }

 private:
  int visible() const;
  int most_visible() const;  // candles on the screen at their narrowest
  long lead() const;         // candles held before the view for the steps' periods
  void load(long first);     // a window around `first`, or the file's end for -1
  void ensure_visible();
  void move_cursor(long to);
  void reload_all();
  const Candle* candle_at(long index) const;
  ChartView view() const;
  void scroll_ladder(int by);
  void typed_key(Key k, char32_t typed);
  bool take_key(Key k, Printer* printer, char32_t typed);
  void accept_typed();

  // A line typed on the status line: what it is for and the text so far.
  enum class Asked { Forward, AverageDays, Date };
  struct Prompt {
    Asked asked;
    std::string text;
  };
  std::optional<Prompt> prompt_;
  int ladder_top_ = -1;
  bool bars_ = false;
  std::optional<ContractRange> contract_;
  int slot() const { return candle_slot(width_, counts_.candles, bars_); }
  void go_to(const std::string& typed);
  bool printout_ = false;  // drawn for paper: no key bar
  void show_contract();

  std::filesystem::path dir_;
  const Currency* currency_;
  std::string file_;
  std::optional<float> forward_;
  Span span() const { return Span(period_, months_); }
  int months_to_fit() const;  // months a candle for the whole file to fit

  Period period_ = Period::Day;
  int months_ = 1;
  long month_total_ = 0;  // months in the file, counted when the months did not fit
  Overlays overlays_;
  int width_ = 80, height_ = 25;
  Window window_;
  // Where the file's days stand, for the readings that cost the days shown;
  // none once the file proved not to be plain lines of records (then every
  // reading is from the file's start).
  std::shared_ptr<DayIndex> index_;
  // The window was read from the file's end before the file was counted:
  // its indexes count from the first day read until the count is taken.
  bool uncounted_ = false;
  // The R.S.I. pane is on while the run from the file's first day is still
  // being made beside the chart: the candles held have none yet.
  bool rsi_pending_ = false;
  bool load_indexed(long first, long count);
  bool take_window(std::optional<Window> w);  // false for none: the index is dropped
  std::optional<long> candle_of_day(long day) const;
  FileCounts counts_;
  long cursor_ = 0;
  long view_first_ = 0;
  std::string message_;
  int reads_ = 0;
};

}  // namespace qv::chart

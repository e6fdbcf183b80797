// The chart drawn as rows of cells: candles, the price axis on the right in
// the screens' display scaling, the date labels along the bottom, the
// overlays of the day under the cursor, the status line, the ladder and the
// help. A pure function of what it is given, so that the terminal only
// shows the cells and a test reads them back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/candles.h"
#include "chart/day_figures.h"
#include "chart/ladder.h"
#include "levels/pivot_methods.h"
#include "marketdata/calendar.h"
#include "marketdata/currency.h"

namespace qv::chart {

// What a cell shows, named by its role; the terminal gives each role its
// colour (or none).
enum class Role : std::uint8_t {
  Text,           // titles, labels, status
  Up,             // an up day's candle
  Down,           // a down day's candle
  Axis,           // the price axis and its ticks
  Cursor,         // the day cursor's column
  Pivot,          // the pivot line and label
  Resistance,     // R1-R4
  Support,        // S1-S4
  Fibonacci,      // the daily Fibonacci levels
  Average,        // the moving average
  Panel,          // the ladder and the help box
  Zone,           // a zone mark of the ladder
  Warning,        // a message
  SecondAverage,  // the second moving average
  Contract,       // the contract's high and low
  Volume,         // the volume pane's bars
  OpenInterest,   // its open interest line
  Rsi,            // the R.S.I. pane's line
};

struct Cell {
  char32_t ch = U' ';
  Role role = Role::Text;
  bool operator==(const Cell&) const = default;
};

enum class Glyphs { Ascii, Unicode };

class Grid {
 public:
  Grid(int width, int height) : width_(width), height_(height), cells_(width * height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Cell& at(int row, int col) { return cells_[row * width_ + col]; }
  const Cell& at(int row, int col) const { return cells_[row * width_ + col]; }
  // Text from `col` on, cut at the right edge; bytes that are not printable
  // ASCII show as "?".
  void put(int row, int col, std::string_view text, Role role = Role::Text);
  void put(int row, int col, std::u32string_view text, Role role = Role::Text);
  std::string row_text(int row) const;  // UTF-8, trailing blanks kept
  std::string text() const;             // every row trimmed, one per line
  std::string roles() const;            // one letter per cell's role, a row per line

 private:
  int width_, height_;
  std::vector<Cell> cells_;
};

struct Overlays {
  bool pivot = false;
  bool fibonacci = false;
  AverageChoice average;                        // kind None: no line
  AverageChoice second{AverageKind::None, 50};  // a second average beside it
  bool ladder = false;
  bool help = false;
  bool contract = false;  // the contract's high and low as two lines
  bool volume = false;    // the pane of volume and open interest
  bool rsi = false;       // the pane of the R.S.I.
  bool steps = false;     // each candle against the levels it was traded against
  // The steps' method, and their period in day zoom (in week and month zoom
  // each candle's own period).
  PivotMethod step_method = PivotMethod::Sheet;
  TradingPeriod step_period = TradingPeriod::Day;
};

// The high and the low of the current futures contract, in the display
// scaling.
struct ContractRange {
  float high = 0, low = 0;
};

// What is drawn: the visible candles (oldest first, at most one a column of
// the plot) and the cursor among them.
struct ChartView {
  const Currency* currency = nullptr;
  std::string file;  // the daily file's name as found
  Period period = Period::Day;
  int months = 1;  // months a candle of Period::Month
  std::span<const Candle> candles;
  int cursor = 0;         // index into `candles`
  long first_index = 0;   // of candles[0] among all the file's candles
  long total = 0;         // candles in the file
  bool counting = false;  // the file is still being counted: the candles are its last
  float forward = 0;      // typed in points, for the ladder's cash figures
  bool cash = false;      // the ladder shows each level's cash value for the forward
  int ladder_top = -1;    // the first rung the ladder shows; -1 centred on the settle
  int slot = 1;           // columns a candle takes, the blank after it counted
  bool bars = false;      // open-high-low-close bars instead of candles
  std::optional<ContractRange> contract;  // from the contract file, when it has one
  // The candles held before candles[0], oldest first, for the levels the
  // first candles were traded against; `lead_from_start` when they begin
  // with the file's first candle.
  std::span<const Candle> lead;
  bool lead_from_start = false;
  Overlays overlays;
  std::string message;    // shown in the help line's place when set
  std::string prompt;     // a line being typed, shown in the help line's place
  bool printout = false;  // for paper: no key bar
};

// The smallest terminal the chart is drawn in; below it one line of text.
inline constexpr int kMinWidth = 40;
inline constexpr int kMinHeight = 12;

// Columns of the price axis at the right; the plot has the rest.
inline constexpr int kAxisWidth = 12;
// Columns of the plot in a terminal of `width` columns.
int plot_columns(int width);

// Columns each candle takes (its blank after it counted) in a terminal of
// `width` columns for a file of `total` candles: as wide as the screen
// allows, 2 at least (one for the candle, one blank), 4 for bars (a tick
// either side of the line), 12 at most.
int candle_slot(int width, long total, bool bars);

Grid draw_chart(const ChartView& view, int width, int height, Glyphs glyphs);

// The period the steps are made for in `zoom`: the chosen one in day zoom,
// the candles' own in week and month zoom.
TradingPeriod step_period_in(Period zoom, TradingPeriod chosen);

// The levels each of `shown` was traded against by `method`: made from the
// period before its own (of step_period_in(zoom, chosen)), its prices the first
// open, highest high, lowest low and last settle of that period's days (or
// of the candle before, in week and month zoom). `lead` holds the candles
// before `shown`; a candle whose period before is not wholly among them
// (unless `lead_from_start`) has none.
std::vector<std::optional<MethodLevels>> traded_against(std::span<const Candle> lead,
                                                        bool lead_from_start,
                                                        std::span<const Candle> shown, Period zoom,
                                                        PivotMethod method, TradingPeriod chosen);

// The ladder of the cursor's day and the part of it a chart of `height`
// rows shows: every rung when they fit, else `shown` rungs from `first`
// between a row that marks how many are above and one for those below.
struct LadderPart {
  std::vector<Rung> rungs;
  int first = 0;
  int shown = 0;
};
LadderPart ladder_part(const ChartView& view, int height);

// The one line shown in a terminal smaller than the chart needs.
Grid too_small(int width, int height);

// A date YYMMDD as six digits (050612), or as the file form when it is not
// a whole number.
std::string date_text(float yymmdd);

// A date YYMMDD as the calendar day it stands for, "2025-08-27"; the
// file form for one that is none.
std::string readable_date(float yymmdd);

// The price as the sheets print it: the mask "#.####".
std::string price_text(float price);

}  // namespace qv::chart

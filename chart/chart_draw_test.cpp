// The chart's drawing against whole-screen golden files: a few sizes, day,
// week and month candles, ASCII and Unicode, with and without the colour
// roles. QV_UPDATE_GOLDEN=1 writes the files afresh from the drawing, as for
// every golden file (console/testing/golden.h).
#include "chart/chart_draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "chart/candles.h"
#include "chart/ladder.h"
#include "console/records/record_file.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "marketdata/daily_file.h"

namespace qv::chart {
namespace {

// Draws fixed views of candles and checks the cells that come back, with no terminal taking part.
// The whole-screen cases run from the sample file through read_window into a ChartView and
// draw_chart, and the text of the Grid is compared byte for byte with one stored file a case. The
// other tests build a view by hand, or call the text helpers directly, and look at single cells,
// rows or short strings.
const std::filesystem::path kSample = std::filesystem::path(QV_SOURCE_DIR) / "sample";
const std::filesystem::path kGolden = std::filesystem::path(QV_SOURCE_DIR) / "chart" / "golden";

struct GoldenCase {
  const char* name;
  int width, height;
  Period period;
  Glyphs glyphs;
  bool colour;  // the roles layer is part of the expectation
  Overlays overlays;
  int cursor_from_end;                          // 0: the last candle
  std::optional<float> forward = std::nullopt;  // the ladder's cash values for it
  int ladder_top = -1;
  bool bars = false;
  bool contract = false;  // the sample's contract high and low drawn
};

Overlays overlays(bool pivot, bool fib, AverageKind kind, std::size_t days, bool ladder,
                  bool help = false) {
  Overlays o;
  o.pivot = pivot;
  o.fibonacci = fib;
  o.average = {kind, days};
  o.ladder = ladder;
  o.help = help;
  return o;
}

Overlays steps() {
  Overlays o = overlays(false, false, AverageKind::None, 20, false);
  o.steps = true;
  return o;
}

Overlays panes() {
  Overlays o = overlays(true, false, AverageKind::None, 20, false);
  o.volume = true;
  o.rsi = true;
  return o;
}

Overlays contract_lines() {
  Overlays o = overlays(false, false, AverageKind::None, 20, false);
  o.contract = true;
  return o;
}

Overlays two_averages() {
  Overlays o = overlays(false, false, AverageKind::Simple, 10, true);
  o.second = {AverageKind::Linear, 30};
  return o;
}

const GoldenCase kCases[] = {
    {"days_80x25_unicode_colour", 80, 25, Period::Day, Glyphs::Unicode, true,
     overlays(true, false, AverageKind::Simple, 20, false), 0},
    {"days_40x12_ascii", 40, 12, Period::Day, Glyphs::Ascii, false,
     overlays(false, false, AverageKind::None, 20, false), 3},
    {"days_80x25_ascii_ladder", 80, 25, Period::Day, Glyphs::Ascii, false,
     overlays(true, true, AverageKind::Linear, 10, true), 5},
    {"weeks_80x25_ascii_colour", 80, 25, Period::Week, Glyphs::Ascii, true,
     overlays(false, true, AverageKind::None, 20, false), 0},
    {"months_100x30_unicode", 100, 30, Period::Month, Glyphs::Unicode, false,
     overlays(true, false, AverageKind::Simple, 60, false), 0},
    {"days_60x16_unicode_help", 60, 16, Period::Day, Glyphs::Unicode, false,
     overlays(false, false, AverageKind::None, 20, false, true), 0},
    // Twenty-four levels on eight rows: every row's label shares it.
    {"days_40x12_ascii_shared_labels", 40, 12, Period::Day, Glyphs::Ascii, false,
     overlays(true, true, AverageKind::Simple, 20, false), 0},
    // Two averages over the candles, each on every day it has.
    {"days_80x25_unicode_colour_two_averages", 80, 25, Period::Day, Glyphs::Unicode, true,
     two_averages(), 0},
    // Each day against the levels it was traded against, as steps.
    {"days_80x25_unicode_steps", 80, 25, Period::Day, Glyphs::Unicode, false, steps(), 3},
    // Both lower panes under the price, sharing its dates and cursor.
    {"days_80x25_ascii_colour_panes", 80, 25, Period::Day, Glyphs::Ascii, true, panes(), 6},
    {"weeks_40x12_unicode_panes", 40, 12, Period::Week, Glyphs::Unicode, false, panes(), 0},
    // The ladder from its top with the cash values for a forward of 20.
    {"days_80x25_ascii_ladder_cash_top", 80, 25, Period::Day, Glyphs::Ascii, false,
     overlays(true, true, AverageKind::Simple, 20, true), 0, 20.0f, 0},
    // Bars instead of candles, a tick either side of the line.
    {"weeks_80x25_unicode_bars", 80, 25, Period::Week, Glyphs::Unicode, false,
     overlays(true, false, AverageKind::None, 20, false), 4, std::nullopt, -1, true},
    // The contract's high and low over a year of wide month candles.
    {"months_80x25_ascii_colour_contract", 80, 25, Period::Month, Glyphs::Ascii, true,
     contract_lines(), 2, std::nullopt, -1, false, true},
};

std::string drawn(const GoldenCase& c) {
  const long total = read_window(kSample, "DM.ASC", c.period, {}, -1, 1).counts.candles;
  const int slot = candle_slot(c.width, total, c.bars);
  const Window w = read_window(kSample, "DM.ASC", c.period, c.overlays.average, c.overlays.second,
                               -1, plot_columns(c.width) / slot);
  ChartView v;
  v.slot = slot;
  v.bars = c.bars;
  if (c.contract) v.contract = ContractRange{.6918f, .6292f};  // sample/CHM.ASC
  v.currency = &currency(1);
  v.file = "DM.ASC";
  v.period = c.period;
  v.candles = w.candles;
  v.cursor = static_cast<int>(w.candles.size()) - 1 - c.cursor_from_end;
  v.first_index = w.first;
  v.total = w.counts.candles;
  v.overlays = c.overlays;
  v.forward = c.forward.value_or(0);
  v.cash = c.forward.has_value();
  v.ladder_top = c.ladder_top;
  const Grid g = draw_chart(v, c.width, c.height, c.glyphs);
  EXPECT_EQ(g.width(), c.width);
  EXPECT_EQ(g.height(), c.height);
  return c.colour ? g.text() + "--- roles ---\n" + g.roles() : g.text();
}

TEST(ChartDrawing, WholeScreensAsTheGoldenFiles) {
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    test::expect_golden_file(drawn(c), kGolden / (std::string(c.name) + ".txt"));
  }
}

ChartView sample_view(const Window& w, const Overlays& o) {
  ChartView v;
  v.currency = &currency(1);
  v.file = "DM.ASC";
  v.candles = w.candles;
  v.cursor = static_cast<int>(w.candles.size()) - 1;
  v.first_index = w.first;
  v.total = w.counts.candles;
  v.overlays = o;
  return v;
}

TEST(ChartDrawing, EveryLevelIsLabelledAtEverySize) {
  // Each level's tag stands at the axis, alone with its price or among the
  // tags of its row, or is counted by the row's "+N": none left out.
  const Overlays all = overlays(true, true, AverageKind::Simple, 20, false);
  const std::pair<int, int> sizes[] = {{40, 12}, {60, 16}, {80, 25}, {100, 30}, {41, 13}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const Window w =
        read_window(kSample, "DM.ASC", Period::Day, all.average, -1, plot_columns(width));
    const ChartView v = sample_view(w, all);
    const Grid g = draw_chart(v, width, height, Glyphs::Ascii);
    std::multiset<std::string> labelled;
    long counted = 0;
    for (int row = 1; row < height - 3; ++row) {
      std::string label = g.row_text(row).substr(static_cast<std::size_t>(plot_columns(width) + 1));
      label.erase(label.find_last_not_of(' ') + 1);
      if (label.empty() || label[0] == ' ') continue;  // a price tick
      const std::size_t more = label.find(" +");
      if (more != std::string::npos) {
        counted += std::stol(label.substr(more + 2));
        label.erase(more);
      }
      if (label.find('/') == std::string::npos)
        label.erase(label.find(' ') == std::string::npos ? label.size() : label.find(' '));
      std::stringstream tags(label);
      for (std::string tag; std::getline(tags, tag, '/');) labelled.insert(tag);
    }
    const Candle& day = w.candles.back();
    const std::vector<Rung> levels =
        tagged_levels(shown_figures(currency(1), day.last, 0), true, true, day.average);
    ASSERT_EQ(levels.size(), 24u);
    for (const Rung& r : levels) {
      if (labelled.count(r.tag) == 0) --counted;
    }
    EXPECT_EQ(counted, 0) << g.text();
  }
}

TEST(ChartDrawing, BothAveragesShowOnEveryDayOverTheCandles) {
  Overlays o = two_averages();
  o.ladder = false;
  const Window w = read_window(kSample, "DM.ASC", Period::Day, o.average, o.second, -1, 68);
  const Grid g = draw_chart(sample_view(w, o), 80, 25, Glyphs::Ascii);
  int first_seen = 0, second_seen = 0;
  for (std::size_t i = 0; i < w.candles.size(); ++i) {
    const int col = static_cast<int>(i);
    bool first = false, second = false;
    for (int row = 1; row < 22; ++row) {
      first = first || g.at(row, col).ch == U'*';
      second = second || g.at(row, col).ch == U'o';
    }
    // Where both averages fall on one cell the first is drawn.
    EXPECT_EQ(first, w.candles[i].average.has_value()) << i;
    if (w.candles[i].second_average && !second) {
      EXPECT_TRUE(first) << i;
    } else {
      EXPECT_EQ(second, w.candles[i].second_average.has_value()) << i;
    }
    first_seen += first;
    second_seen += second;
  }
  EXPECT_GT(first_seen, 50);
  EXPECT_GT(second_seen, 30);
  EXPECT_EQ(g.row_text(0).substr(0, 52), "D MARK  DM.ASC  DAYS  184-251 OF 251  SMA 10  LMA 30");
}

TEST(ChartDrawing, EachCandleIsTradedAgainstTheSheetsLevelsOfThePeriodBefore) {
  // The step under a day is the support and resistance sheet's pivot of the
  // day before, as qvdata levels --date gives it for that day; under a week
  // or a month, the sheet's levels worked from the whole period before.
  std::vector<DailyRecord> stored;
  {
    const std::unique_ptr<RecordFile> in = RecordFile::open(kSample, "DM.ASC", FileMode::Read);
    DailyRecord d;
    while (read_numbered_day(*in, d, static_cast<long>(stored.size()) + 1)) stored.push_back(d);
  }
  const Window w = read_window(kSample, "DM.ASC", Period::Day, {}, -1, 251);
  ASSERT_EQ(w.candles.size(), stored.size());
  const std::vector<std::optional<MethodLevels>> days =
      traded_against({}, true, w.candles, Period::Day, PivotMethod::Sheet, TradingPeriod::Day);
  EXPECT_FALSE(days[0]);  // the file's first day has none before it
  for (std::size_t i = 1; i < stored.size(); i += 25) {
    const std::optional<MethodLevels>& step = days[i];
    const DayFigures sheet = sheet_figures(currency(1), stored[i - 1], 0);
    ASSERT_TRUE(step && sheet.pivot);
    EXPECT_EQ(step->level[kPivotIndex], sheet.pivot->p) << i;
    EXPECT_EQ(step->level[3], sheet.pivot->r1) << i;
    EXPECT_EQ(step->level[6], sheet.pivot->s2) << i;
  }
  const Window weeks = read_window(kSample, "DM.ASC", Period::Week, {}, -1, 60);
  const std::span<const Candle> last_two = std::span<const Candle>(weeks.candles).last(2);
  const std::vector<std::optional<MethodLevels>> next =
      traded_against(last_two.first(1), false, last_two.last(1), Period::Week, PivotMethod::Sheet,
                     TradingPeriod::Day);
  const Candle& week = last_two[0];
  const Calculated<LevelSheet> own = compute_levels(week.high, week.low, week.close);
  ASSERT_TRUE(next[0] && own);
  EXPECT_EQ(next[0]->level[kPivotIndex], own->p);
  EXPECT_NE(week.high, week.last.high);  // the week's, not its last day's
}

TEST(ChartDrawing, UpAndDownDaysDifferByGlyphAsWellAsByRole) {
  Candle up{
      910611,      DailyRecord{910611, .65f, .67f, .64f, .66f, 1, 1}, .65f, .67f, .64f, .66f, 1,
      std::nullopt};
  Candle down{
      910612,      DailyRecord{910612, .66f, .665f, .62f, .63f, 1, 1}, .66f, .665f, .62f, .63f, 1,
      std::nullopt};
  const Candle candles[] = {up, down};
  for (Glyphs glyphs : {Glyphs::Ascii, Glyphs::Unicode}) {
    ChartView v;
    v.currency = &currency(1);
    v.candles = candles;
    v.total = 2;
    // The cursor is left at 0, the up day's own column, and the candle there is still expected to
    // keep the role Up.
    const Grid g = draw_chart(v, 40, 12, glyphs);
    // The bodies' middle rows: column 0 the up day, column 1 the down day.
    const int row = 1 + 3;
    EXPECT_EQ(g.at(row, 0).role, Role::Up);
    EXPECT_EQ(g.at(row + 2, 1).role, Role::Down);
    EXPECT_NE(g.at(row, 0).ch, g.at(row + 2, 1).ch);
    // The wick above the up day's body is neither body glyph.
    EXPECT_NE(g.at(1, 0).ch, g.at(row, 0).ch);
  }
}

// Each wording gives way once it no longer fits: the form with "not" takes 34 columns, so 39 shows
// it whole and 33 drops the program's name. At 10 columns even the shortest form is cut.
TEST(ChartDrawing, BelowTheSmallestSizeOneLineGivesBothSizes) {
  // The line shortens to fit, so that the window's own size is never cut off
  // while a form with both sizes fits at all.
  struct Case {
    int w, h;
    const char* line;
  };
  const Case cases[] = {
      {80, 11, "qvchart needs 40 x 12, this terminal is 80 x 11"},
      {39, 12, "qvchart needs 40 x 12, not 39 x 12"},
      {33, 11, "needs 40 x 12, not 33 x 11"},
      {20, 5, "40x12, not 20x5"},
      {10, 3, "40x12, not"},
      {1, 1, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Neither currency nor candles are set, so the size has to be judged before anything in the
    // view is used.
    ChartView v;
    const Grid g = draw_chart(v, c.w, c.h, Glyphs::Unicode);
    EXPECT_EQ(g.width(), c.w);
    EXPECT_EQ(g.height(), c.h);
    std::string want = c.line;
    want.resize(static_cast<std::size_t>(c.w), ' ');
    EXPECT_EQ(g.row_text(0), want);
  }
}

TEST(ChartDrawing, AFileOfOneDayAndOneFlatDayDraw) {
  const Candle flat{
      910611,      DailyRecord{910611, .65f, .65f, .65f, .65f, 1, 1}, .65f, .65f, .65f, .65f, 1,
      std::nullopt};
  ChartView v;
  v.currency = &currency(2);
  v.candles = std::span<const Candle>(&flat, 1);
  v.total = 1;
  v.overlays.pivot = true;
  v.overlays.ladder = true;
  const Grid g = draw_chart(v, 40, 12, Glyphs::Ascii);
  // The status line too long for 40 columns goes on over the help line.
  EXPECT_EQ(g.row_text(10), "1991-06-11 O 0.6500 H 0.6500 L 0.6500   ");
  EXPECT_EQ(g.row_text(11), "S 0.6500 V 1 OI 1  ? keys               ");
  EXPECT_NE(g.text().find("SET 0.6500    +0"), std::string::npos) << g.text();
}

// A title too long for the screen gives way by the file's name, then the
// currency's, never by a figure of where the view stands.
TEST(ChartDrawing, ATitleTooLongKeepsWhereTheViewStandsWhole) {
  const Candle flat{
      910611,      DailyRecord{910611, .65f, .65f, .65f, .65f, 1, 1}, .65f, .65f, .65f, .65f, 1,
      std::nullopt};
  struct Case {
    long total;
    int width;
    const char* title;
  };
  const Case cases[] = {
      {251, 80, "SWISS  SF.ASC  DAYS  251-251 OF 251  PIVOT"},
      {251, 40, "SWISS  DAYS  251-251 OF 251  PIVOT"},
      {10000000, 40, "DAYS  10000000-10000000 OF 10000000  PIV"},
  };
  for (const Case& c : cases) {
    ChartView v;
    v.currency = &currency(2);
    v.file = "SF.ASC";
    v.candles = std::span<const Candle>(&flat, 1);
    v.first_index = c.total - 1;
    v.total = c.total;
    v.overlays.pivot = true;
    std::string title = draw_chart(v, c.width, 12, Glyphs::Ascii).row_text(0);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title, c.title) << c.width;
  }
}

TEST(ChartDrawing, AMessageNeverSendsAControlByteToTheTerminal) {
  ChartView v;
  v.currency = &currency(1);
  // The literal is in two pieces because "2" would otherwise be read as another hex digit of \x9b.
  // Each byte is replaced by itself, so the two bytes of \xc3\xa9 give two question marks.
  v.message =
      "PRINTER NOT READY: \x1b]0;x\a \x9b"
      "2J \xc3\xa9";
  const Grid g = draw_chart(v, 40, 12, Glyphs::Unicode);
  EXPECT_EQ(g.row_text(11), "PRINTER NOT READY: ?]0;x? ?2J ??        ");
}

TEST(ChartDrawing, DatesAndPricesInTheScreensForms) {
  const std::pair<float, const char*> dates[] = {
      {910612, "910612"}, {50612, "050612"}, {0, "000000"}, {9106.5f, "9106.5"}, {-3, "-3"}};
  for (auto [d, text] : dates) EXPECT_EQ(date_text(d), text) << d;
  // As calendar days: two-digit years 70 to 99 are the 1900s, the rest the
  // 2000s; a date that is no calendar day keeps the file's form.
  const std::pair<float, const char*> days[] = {{250827, "2025-08-27"},
                                                {700101, "1970-01-01"},
                                                {691231, "2069-12-31"},
                                                {910229, "910229"},
                                                {9106.5f, "9106.5"}};
  for (auto [d, text] : days) EXPECT_EQ(readable_date(d), text) << d;
  EXPECT_EQ(price_text(.6543f), "0.6543");
  EXPECT_EQ(price_text(12.5f), "%12.5000");
}

}  // namespace
}  // namespace qv::chart

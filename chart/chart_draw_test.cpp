// The chart's drawing against whole-screen golden files: a few sizes, day,
// week and month candles, ASCII and Unicode, with and without the colour
// roles. QV_UPDATE_GOLDEN=1 writes the files afresh from the drawing, as for
// every golden file (console/testing/golden.h).
#include "chart/chart_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/candles.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"

namespace qv::chart {
namespace {

const std::filesystem::path kSample = std::filesystem::path(QV_SOURCE_DIR) / "sample";
const std::filesystem::path kGolden = std::filesystem::path(QV_SOURCE_DIR) / "chart" / "golden";

struct GoldenCase {
  const char* name;
  int width, height;
  Period period;
  Glyphs glyphs;
  bool colour;  // the roles layer is part of the expectation
  Overlays overlays;
  int cursor_from_end;  // 0: the last candle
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
};

std::string drawn(const GoldenCase& c) {
  const Window w =
      read_window(kSample, "DM.ASC", c.period, c.overlays.average, -1, plot_columns(c.width));
  ChartView v;
  v.currency = &currency(1);
  v.file = "DM.ASC";
  v.period = c.period;
  v.candles = w.candles;
  v.cursor = static_cast<int>(w.candles.size()) - 1 - c.cursor_from_end;
  v.first_index = w.first;
  v.total = w.counts.candles;
  v.overlays = c.overlays;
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
  EXPECT_EQ(g.row_text(10), "910611 O 0.6500 H 0.6500 L 0.6500       ");
  EXPECT_EQ(g.row_text(11), "S 0.6500 V 1 OI 1  ? keys               ");
  EXPECT_NE(g.text().find("SET 0.6500    +0"), std::string::npos) << g.text();
}

TEST(ChartDrawing, AMessageNeverSendsAControlByteToTheTerminal) {
  ChartView v;
  v.currency = &currency(1);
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
  EXPECT_EQ(price_text(.6543f), "0.6543");
  EXPECT_EQ(price_text(12.5f), "%12.5000");
}

}  // namespace
}  // namespace qv::chart

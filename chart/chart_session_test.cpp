// The chart session: the cursor and the view moved by keys, the window read
// again only when the view leaves it, zoom keeping the cursor's day, the
// overlays, the printout and a file too small or empty.
#include "chart/chart_session.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chart/chart_test_support.h"
#include "console/records/case_blind.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "marketdata/calendar.h"
#include "qvdata/period_levels.h"

namespace qv::chart {
namespace {

// Drives a ChartSession by keys and sizes, as a terminal would, and checks its positions, its
// count of reads and the rows it draws. The fixture's Headless supplies a directory for the daily
// file and a printer that keeps its lines. open() writes a file of the wanted number of days and
// opens it at 80 x 25, where the plot has 68 columns and the status line is row 23, the row that
// status() reads. The last two tests need no session and check the text about printouts and the
// mapping of characters to keys.
class Session : public testing::Test {
 protected:
  ChartSession open(long days) {
    test::write_days(h.dir() / "DM.ASC", days);
    ChartSession s(h.dir(), currency(1));
    s.resize(80, 25);
    return s;
  }
  static std::string status(const ChartSession& s) { return s.draw(Glyphs::Ascii).row_text(23); }
  Headless h;
};

TEST_F(Session, StartsAtTheLastDayAndMovesByKeys) {
  ChartSession s = open(500);
  const long vis = plot_columns(80) / 2;  // a column a candle and one blank
  EXPECT_EQ(s.cursor(), 499);
  EXPECT_EQ(s.view_first(), 500 - vis);
  struct Step {
    Key key;
    long cursor;
    long view_first;
  };
  const Step steps[] = {
      {Key::Right, 499, 500 - vis},  // at the end already
      {Key::Left, 498, 500 - vis},
      {Key::PageUp, 498 - vis, 500 - 2 * vis},
      {Key::Home, 0, 0},
      {Key::Left, 0, 0},
      {Key::PageDown, vis, vis},
      {Key::End, 499, 500 - vis},
  };
  for (const Step& st : steps) {
    s.key(st.key);
    EXPECT_EQ(s.cursor(), st.cursor);
    EXPECT_EQ(s.view_first(), st.view_first);
  }
}

TEST_F(Session, TheFileIsReadAgainOnlyWhenTheViewLeavesTheWindow) {
  ChartSession s = open(100000);
  const int vis = plot_columns(80) / 2;
  EXPECT_EQ(s.reads(), 1);
  for (int i = 0; i < vis; ++i) s.key(Key::Left);  // within the window held
  EXPECT_EQ(s.reads(), 1);
  s.key(Key::Home);
  EXPECT_EQ(s.reads(), 2);
  EXPECT_EQ(s.cursor(), 0);
  for (int i = 0; i < 3 * vis; ++i) s.key(Key::Right);
  EXPECT_LE(s.reads(), 4);
  // Memory: never more than three screens of candles, however long the file.
  EXPECT_LE(s.candles_held(), static_cast<std::size_t>(3 * vis));
  EXPECT_EQ(s.counts().days, 100000);
}

// A long file's first paint holds its last days before their count; the
// count, taken beside, comes in on the session's descriptor and puts the
// days' places in the title, and a key pressed first waits for it. Either
// way the chart then is the one of a session that counted first.
TEST_F(Session, ALongFileIsDrawnFromItsEndWhileItIsCounted) {
  const long kDays = 30000;  // over the size counted at once
  ChartSession counted = open(kDays);
  counted.take_count();
  const std::string whole = counted.draw(Glyphs::Ascii).text();
  ASSERT_NE(whole.find("29967-30000 OF 30000"), std::string::npos) << whole;

  ChartSession s = open(kDays);
  EXPECT_TRUE(s.counting());
  const std::string first = s.draw(Glyphs::Ascii).text();
  EXPECT_NE(first.find("DAYS  LAST 34 (COUNTING)"), std::string::npos) << first;
  s.begin_count();
  struct pollfd ready {
    s.ready_fd(), POLLIN, 0
  };
  ASSERT_EQ(::poll(&ready, 1, 60000), 1);
  while (!s.poll()) ASSERT_EQ(::poll(&ready, 1, 60000), 1);
  EXPECT_FALSE(s.counting());
  EXPECT_EQ(s.draw(Glyphs::Ascii).text(), whole);

  // A terminal wider than the one the chart was opened for, before the
  // count: the last days again from the end, as many as it shows.
  ChartSession wide = open(kDays);
  wide.resize(300, 40);
  EXPECT_TRUE(wide.counting());
  EXPECT_NE(wide.draw(Glyphs::Ascii).text().find("DAYS  LAST 144 (COUNTING)"), std::string::npos);
  wide.take_count();
  counted.resize(300, 40);
  EXPECT_EQ(wide.draw(Glyphs::Ascii).text(), counted.draw(Glyphs::Ascii).text());
  counted.resize(80, 25);

  ChartSession keyed = open(kDays);
  keyed.key(Key::Left);
  counted.key(Key::Left);
  EXPECT_EQ(keyed.cursor(), kDays - 2);
  EXPECT_EQ(keyed.draw(Glyphs::Ascii).text(), counted.draw(Glyphs::Ascii).text());
  for (const Key k : {Key::Zoom, Key::Rsi, Key::Left, Key::Zoom, Key::Zoom, Key::Home, Key::Zoom}) {
    keyed.key(k);
    counted.key(k);
    // The R.S.I. pane does not wait for the run from the first day: until
    // it comes in the pane says so (settle waits for it).
    for (ChartSession* one : {&keyed, &counted}) {
      const std::string text = one->draw(Glyphs::Ascii).text();
      const bool pending = text.find("THE R.S.I. IS BEING WORKED OUT") != std::string::npos;
      one->settle();
      if (pending) {
        EXPECT_NE(one->draw(Glyphs::Ascii).text(), text);
      }
    }
    EXPECT_EQ(keyed.draw(Glyphs::Ascii).text(), counted.draw(Glyphs::Ascii).text());
  }
}

// A day appended while the chart is open: the next reading finds the file
// written since it was counted, counts it again and shows the new day, and
// the chart goes on reading through the new count (it still waits on its
// descriptor) rather than passing over the whole file at every key.
TEST_F(Session, ADayAppendedWhileOpenIsCountedAgain) {
  const long kDays = 30000;  // over the size counted at once
  ChartSession s = open(kDays);
  s.begin_count();
  s.settle();
  s.wait_for_survey();
  s.key(Key::Left);
  test::write_days(h.dir() / "DM.ASC", kDays + 1);
  ChartSession fresh(h.dir(), currency(1));
  fresh.resize(80, 25);
  fresh.key(Key::Left);
  for (const Key k : {Key::Zoom, Key::Left, Key::Zoom, Key::Zoom, Key::Zoom, Key::End, Key::Rsi}) {
    s.key(k);
    fresh.key(k);
    s.settle();
    fresh.settle();
    EXPECT_EQ(s.counts().days, kDays + 1);
    EXPECT_GE(s.ready_fd(), 0);  // still read through a count
    EXPECT_EQ(s.draw(Glyphs::Ascii).text(), fresh.draw(Glyphs::Ascii).text());
  }
}

TEST_F(Session, ALongAverageOnALongFileIsWorkedOutForTheCandlesDrawnOnly) {
  test::write_days(h.dir() / "DM.ASC", 200000);
  // Opened without open() because the average has to be given to the constructor, where it makes
  // load() take two passes: one to count the candles, one to read the last of them with their
  // averages.
  ChartSession s(h.dir(), currency(1), 0, {AverageKind::Simple, 5000});
  s.resize(80, 25);
  s.key(Key::Zoom);  // read again from the end, the average on
  EXPECT_EQ(s.period(), Period::Week);
  const Grid g = s.draw(Glyphs::Ascii);
  // The label must carry a figure, so the candles kept have an average though the days it is made
  // of lie far outside the window.
  EXPECT_NE(g.text().find("MA  0."), std::string::npos) << g.text();
}

// The tags of the ladder's rungs as drawn, top to bottom, and its end marks.
struct LadderShown {
  std::vector<std::string> tags;
  std::string above, below;
};
// Where the ladder does not fit, the plot's first and last rows are its marks.
LadderShown ladder_shown(const ChartSession& s, int height) {
  const Grid g = s.draw(Glyphs::Ascii);
  const auto at = [&](int row) {
    std::string text = g.row_text(row).substr(0, 16);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  LadderShown out{{}, at(1), at(height - 4)};
  for (int row = 2; row < height - 4; ++row) out.tags.push_back(at(row).substr(0, 3));
  for (std::string& t : out.tags) t.erase(t.find_last_not_of(' ') + 1);
  return out;
}

TEST_F(Session, TheLadderScrollsToEveryLevelOfTheDayWithMarksAtItsEnds) {
  ChartSession s = open(300);
  for (Key k : {Key::Pivot, Key::Fibonacci, Key::Ladder}) s.key(k);
  for (auto [width, height] : {std::pair{80, 25}, std::pair{40, 12}}) {
    SCOPED_TRACE(height);
    s.resize(width, height);
    for (int i = 0; i < 30; ++i) s.key(Key::LadderUp);
    LadderShown top = ladder_shown(s, height);
    EXPECT_EQ(top.tags.front(), "F+7");
    EXPECT_EQ(top.above, "");
    EXPECT_NE(top.below.find("MORE BELOW"), std::string::npos);
    // Down one rung at a time: every level and the settle, once each.
    std::vector<std::string> seen = top.tags;
    for (int i = 0; i < 30; ++i) {
      s.key(Key::LadderDown);
      const LadderShown now = ladder_shown(s, height);
      if (now.tags.back() != seen.back()) seen.push_back(now.tags.back());
    }
    const LadderShown bottom = ladder_shown(s, height);
    EXPECT_EQ(bottom.below, "");
    EXPECT_EQ(bottom.above, "^ " + std::to_string(24 - bottom.tags.size()) + " MORE ABOVE");
    EXPECT_EQ(seen.size(), 9u + 14u + 1u);  // the levels and the settle
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
    EXPECT_EQ(seen.back(), "F-7");
  }
}

TEST_F(Session, AForwardTypedGivesEveryRungItsCashValue) {
  ChartSession s = open(300);
  s.key(Key::Pivot);
  // Typed on the status line: a blunder rubbed out, Enter takes it.
  s.key(Key::Forward, nullptr, 'c');
  EXPECT_TRUE(s.typing());
  for (char32_t c : U"2x")
    s.key(c == 'x' ? Key::Other : key_of_char(static_cast<int>(c)), nullptr, c);
  s.key(Key::Backspace, nullptr, 127);
  s.key(Key::Other, nullptr, '0');
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, 36),
            "FORWARD IN POINTS (ENTER: NONE): 20_");
  s.key(Key::Enter, nullptr, '\r');
  EXPECT_FALSE(s.typing());
  ASSERT_EQ(s.forward(), 20.0f);
  const Grid g = s.draw(Glyphs::Ascii);
  // DM's cash is the reciprocal of the futures less the forward's 0.0020.
  const std::string r1 = g.row_text(1 + [&] {
    for (int row = 1;; ++row)
      if (g.row_text(row).rfind("R4 ", 0) == 0) return row - 1;
  }());
  const float r4 = std::stof(r1.substr(4, 6));
  EXPECT_EQ(r1.substr(17, 6), price_text(1 / (r4 - 0.0020f)).substr(0, 6)) << r1;
  // Letters are not a forward: the forward stays, the message says why.
  s.key(Key::Forward);
  for (char32_t c : U"ab") s.key(Key::Other, nullptr, c);
  s.key(Key::Enter);
  EXPECT_EQ(s.forward(), 20.0f);
  EXPECT_NE(s.draw(Glyphs::Ascii).row_text(24).find("NOT 'ab'"), std::string::npos);
  // Escape leaves the prompt without a change; Enter on nothing, no cash.
  s.key(Key::Forward);
  s.key(Key::Other, nullptr, '5');
  EXPECT_TRUE(s.key(Key::Quit, nullptr, 27));
  EXPECT_EQ(s.forward(), 20.0f);
  s.key(Key::Forward);
  s.key(Key::Enter);
  EXPECT_FALSE(s.forward().has_value());
}

TEST_F(Session, TheAveragesLengthsAreTyped) {
  ChartSession s = open(300);
  const auto type = [&](const char* text) {
    s.key(Key::AverageDays, nullptr, ':');
    for (const char* c = text; *c; ++c) s.key(Key::Other, nullptr, static_cast<char32_t>(*c));
    s.key(Key::Enter, nullptr, '\r');
  };
  struct Case {
    const char* typed;
    const char* title_end;  // the title after the file's place
    const char* message;
  };
  const Case cases[] = {
      {"35", "  SMA 35", ""},
      {" 12  200 ", "  SMA 12  SMA 200", ""},
      {"7", "  SMA 7  SMA 200", ""},
      {"0", "  SMA 7  SMA 200", "AN AVERAGE IS 1 TO 9999 DAYS: ONE LENGTH, OR TWO"},
      {"1 2 3", "  SMA 7  SMA 200", "AN AVERAGE IS 1 TO 9999 DAYS: ONE LENGTH, OR TWO"},
      {"2.5", "  SMA 7  SMA 200", "AN AVERAGE IS 1 TO 9999 DAYS: ONE LENGTH, OR TWO"},
      {"x", "  SMA 7  SMA 200", "AN AVERAGE IS 1 TO 9999 DAYS: ONE LENGTH, OR TWO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    std::string title = s.draw(Glyphs::Ascii).row_text(0);
    title.erase(title.find_last_not_of(' ') + 1);
    EXPECT_EQ(title.substr(title.find("OF 300") + 6), c.title_end);
    EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, std::strlen(c.message)), c.message);
  }
  EXPECT_EQ(s.overlays().average.days, 7u);
  EXPECT_EQ(s.overlays().second.days, 200u);
  // n turns the second one linear, then off.
  s.key(Key::SecondAverage);
  EXPECT_EQ(s.overlays().second.kind, AverageKind::Linear);
  s.key(Key::SecondAverage);
  EXPECT_EQ(s.overlays().second.kind, AverageKind::None);
}

TEST_F(Session, GoToADayTypedAfterG) {
  ChartSession s = open(2000);  // 1980-01-07 on, weekdays
  const auto go = [&](const char* text) {
    s.key(Key::GoTo, nullptr, 'g');
    for (const char* c = text; *c; ++c) s.key(Key::Other, nullptr, static_cast<char32_t>(*c));
    s.key(Key::Enter, nullptr, '\r');
  };
  struct Case {
    const char* typed;
    const char* status;  // the start of the status line after it
  };
  const Case cases[] = {
      {"800107", "1980-01-07 O"},  // the first day
      {"800105", "1980-01-07 O"},  // a Saturday: the Monday after
      {"820615", "1982-06-15 O"},  //
      {"991231", "1982-06-15 O"},  // past the last day: the cursor stays
      {"820230", "1982-06-15 O"},  // no calendar day
      {"", "1982-06-15 O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    go(c.typed);
    EXPECT_EQ(status(s).substr(0, 12), c.status);
  }
  go("991231");
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, 29), "NO DAY ON OR AFTER 1999-12-31");
  go("820230");
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, 31), "A DATE IS YYMMDD, NOT '820230' ");
  // In weeks the cursor goes to the week that holds the day.
  s.key(Key::Zoom);
  go("800116");
  EXPECT_EQ(status(s).substr(0, 24), "1980-01-14 TO 1980-01-18");
}

TEST_F(Session, ThePanesByTheirKeys) {
  ChartSession s = open(300);
  EXPECT_EQ(key_of_char('v'), Key::Volume);
  EXPECT_EQ(key_of_char('i'), Key::Rsi);
  s.key(Key::Volume);
  s.key(Key::Rsi);
  EXPECT_TRUE(s.overlays().volume && s.overlays().rsi);
  const Grid g = s.draw(Glyphs::Ascii);
  // The volume pane's top and the R.S.I.'s, each a fifth of the plot's 21
  // rows, under the price.
  EXPECT_EQ(g.row_text(14).substr(69, 3), "V  ");
  EXPECT_EQ(g.row_text(18).substr(69, 4), "RSI ");
  s.key(Key::Volume);
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(18).substr(69, 4), "RSI ");
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(14).substr(69, 3), "   ");
}

TEST_F(Session, BarsTakeWiderColumnsThanCandles) {
  ChartSession s = open(500);
  EXPECT_EQ(s.view_first(), 500 - plot_columns(80) / 2);
  s.key(Key::Bars);
  EXPECT_TRUE(s.bars());
  EXPECT_EQ(s.view_first(), 500 - plot_columns(80) / 4);  // the cursor still on the last day
  EXPECT_EQ(s.cursor(), 499);
}

TEST_F(Session, TheContractsHighAndLowFromItsFile) {
  ChartSession s = open(300);
  s.key(Key::Contract);  // no contract file yet
  EXPECT_TRUE(s.overlays().contract);
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, 23), "NO CONTRACT FILE CHM.AS");
  s.key(Key::Contract);
  h.write_file("CHM.ASC", "69.18,62.92\r\n");  // typed in points
  s.key(Key::Contract);
  const std::string text = s.draw(Glyphs::Ascii).text();
  EXPECT_NE(text.find("|CH  0.6918"), std::string::npos) << text;
  EXPECT_NE(text.find("|CL  0.6292"), std::string::npos) << text;
}

TEST(ChartText, ThePrintoutAsTheGoldenFile) {
  // What P prints and qvchart --text writes: plain ASCII without the key
  // bar, with the overlays the keys gave.
  const std::filesystem::path source(QV_SOURCE_DIR);
  ChartSession s(source / "sample", currency(1), 20.0f);
  s.resize(100, 30);
  for (char c : std::string("zrkan")) s.key(key_of_char(c), nullptr, static_cast<char32_t>(c));
  std::string text;
  for (const std::string& line : s.print_lines()) text += line + "\n";
  qv::test::expect_golden_file(text, source / "chart" / "golden" / "text_100x30_weeks.txt");
  EXPECT_EQ(text.find("? keys"), std::string::npos);
}

TEST_F(Session, EachDayIsDrawnAgainstTheLevelsQvdataLevelsGivesForItsPeriod) {
  // Every method by every period: the days on the screen, the first of them
  // too, each against the levels qvdata levels makes for that day's period
  // from the period before it, level by level.
  test::write_days(h.dir() / "DM.ASC", 900);
  const auto expected = [&](TradingPeriod kind, PivotMethod m, int day) {
    std::optional<MethodLevels> out;
    data::each_period_in(h.dir(), "DM.ASC", kind, day, day,
                         [&](const PeriodDays& before, const PeriodDays&) {
                           const Calculated<MethodLevels> l = method_levels(m, before.prices);
                           if (l) out = *l;
                         });
    return out;
  };
  for (int period = 0; period < 3; ++period) {
    for (std::size_t method = 0; method < kPivotMethods.size(); ++method) {
      const PivotMethod m = kPivotMethods[method];
      const auto kind = static_cast<TradingPeriod>(period);
      ChartSession s(h.dir(), currency(1));
      s.resize(80, 25);
      s.key(Key::Steps);
      for (std::size_t i = 0; i < method; ++i) s.key(Key::StepMethod);
      for (int i = 0; i < period; ++i) s.key(Key::StepPeriod);
      ASSERT_EQ(s.overlays().step_method, m);
      ASSERT_EQ(s.overlays().step_period, kind);
      const std::string title = s.draw(Glyphs::Ascii).row_text(0);
      EXPECT_NE(title.find("STEPS " + upper_case(method_name(m)) + "/" +
                           upper_case(qv::period_name(kind))),
                std::string::npos)
          << title;
      ASSERT_TRUE(s.go_to_day(820315).empty());  // the middle of a month, far from the ends
      s.key(Key::PageUp);
      const std::vector<Candle> shown = s.shown();
      const std::vector<std::optional<MethodLevels>> steps = s.steps_shown();
      ASSERT_EQ(steps.size(), shown.size());
      ASSERT_GT(shown.size(), 20u);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const int day = *day_of_yymmdd(shown[i].last.date);
        const std::optional<MethodLevels> want = expected(kind, m, day);
        ASSERT_TRUE(want && steps[i]) << method_name(m) << " " << period << " " << day;
        EXPECT_EQ(steps[i]->present, want->present);
        for (std::size_t l = 0; l < kLevelCount; ++l) {
          if (want->has(l)) {
            EXPECT_EQ(steps[i]->level[l], want->level[l]) << day << " " << l;
          }
        }
      }
    }
  }
}

TEST_F(Session, TheStepsKeysGoRoundTheMethodsAndPeriods) {
  ChartSession s = open(300);
  EXPECT_FALSE(s.overlays().steps);
  s.key(key_of_char('o'));  // a method chosen shows the steps
  EXPECT_TRUE(s.overlays().steps);
  EXPECT_EQ(s.overlays().step_method, PivotMethod::Classic);
  for (int i = 0; i < 5; ++i) s.key(key_of_char('o'));
  EXPECT_EQ(s.overlays().step_method, PivotMethod::Sheet);
  s.key(key_of_char('w'));
  s.key(key_of_char('w'));
  EXPECT_EQ(s.overlays().step_period, TradingPeriod::Month);
  s.key(Key::Zoom);  // weeks: each week against the week before
  EXPECT_NE(s.draw(Glyphs::Ascii).row_text(0).find("STEPS SHEET/WEEK"), std::string::npos);
  s.key(key_of_char('w'));
  EXPECT_EQ(s.overlays().step_period, TradingPeriod::Day);
}

TEST(ChartSteps, WholeScreensAsTheGoldenFiles) {
  // The sample's days against each method's levels of the week and the
  // month before, and weeks against Camarilla's of the week before.
  struct Case {
    const char* name;
    const char* keys;
  };
  const Case cases[] = {
      {"steps_80x25_classic_week", "tow"},
      {"steps_80x25_demark_month", "toooooww"},
      {"steps_100x30_camarilla_weeks", "toooz"},
  };
  const std::filesystem::path source(QV_SOURCE_DIR);
  for (const Case& c : cases) {
    ChartSession s(source / "sample", currency(1));
    const bool wide = std::string_view(c.name).find("100x30") != std::string_view::npos;
    s.resize(wide ? 100 : 80, wide ? 30 : 25);
    for (const char* k = c.keys; *k; ++k)
      s.key(key_of_char(*k), nullptr, static_cast<char32_t>(*k));
    const Grid g = s.draw(Glyphs::Unicode);
    qv::test::expect_golden_file(g.text() + "--- roles ---\n" + g.roles(),
                                 source / "chart" / "golden" / (std::string(c.name) + ".txt"));
  }
}

TEST_F(Session, ZoomKeepsTheCursorsDay) {
  ChartSession s = open(400);
  for (int i = 0; i < 100; ++i) s.key(Key::Left);
  const std::string day = status(s).substr(0, 10);  // 1998-06-30
  s.key(Key::Zoom);
  EXPECT_EQ(s.period(), Period::Week);
  const std::string week = status(s);  // its first day TO its last
  EXPECT_LE(week.substr(0, 10), day);
  EXPECT_GE(week.substr(14, 10), day) << week;
  s.key(Key::Zoom);
  EXPECT_EQ(s.period(), Period::Month);
  EXPECT_EQ(status(s).substr(0, 7), day.substr(0, 7));
  s.key(Key::Zoom);
  EXPECT_EQ(s.period(), Period::Day);
  EXPECT_EQ(status(s).substr(0, 7), day.substr(0, 7));  // the month's last day
}

TEST_F(Session, TwentyYearsFitOneScreenInCandlesOfSeveralMonths) {
  ChartSession s = open(5200);  // 1980-01-07 to 1999-12-10: 240 months
  for (int i = 0; i < 2; ++i) s.key(Key::Zoom);
  EXPECT_EQ(s.period(), Period::Month);
  EXPECT_EQ(s.counts().candles, 240);
  s.key(Key::Zoom);
  EXPECT_EQ(s.months(), 8);  // 240 months in 34 candles of two columns
  EXPECT_EQ(s.counts().candles, 30);
  EXPECT_EQ(s.view_first(), 0);
  const std::string title = s.draw(Glyphs::Ascii).row_text(0);
  EXPECT_EQ(title.substr(0, 44), "D MARK  DM.ASC  8-MONTH CANDLES  1-30 OF 30 ") << title;
  EXPECT_EQ(status(s).substr(0, 28), "1999-05-03 TO 1999-12-10 O 0");  // May to December
  // A wider terminal takes candles of fewer months, the whole file still
  // on one screen.
  s.resize(160, 40);
  EXPECT_EQ(s.months(), 4);
  EXPECT_EQ(s.counts().candles, 60);
  EXPECT_EQ(s.view_first(), 0);
  s.key(Key::Zoom);
  EXPECT_EQ(s.period(), Period::Day);
  EXPECT_EQ(s.months(), 1);
  EXPECT_EQ(s.cursor(), 5199);
}

TEST_F(Session, OverlayKeysSwitchAndTheAverageChangesItsDays) {
  ChartSession s = open(300);
  s.key(Key::Pivot);
  s.key(Key::Fibonacci);
  s.key(Key::Ladder);
  s.key(Key::Help);
  EXPECT_TRUE(s.overlays().pivot && s.overlays().fibonacci && s.overlays().ladder &&
              s.overlays().help);
  s.key(Key::Average);
  EXPECT_EQ(s.overlays().average.kind, AverageKind::Simple);
  s.key(Key::MoreDays);
  // One more than the 20 days that the constructor takes by default.
  EXPECT_EQ(s.overlays().average.days, 21u);
  EXPECT_NE(s.draw(Glyphs::Ascii).row_text(0).find("SMA 21"), std::string::npos);
  s.key(Key::Average);
  EXPECT_EQ(s.overlays().average.kind, AverageKind::Linear);
  s.key(Key::Average);
  EXPECT_EQ(s.overlays().average.kind, AverageKind::None);
  // The kind is None by now, so these keys change the number without reading the file. From 21 the
  // twentieth press reaches 1 and the other ten change nothing.
  for (int i = 0; i < 30; ++i) s.key(Key::FewerDays);
  EXPECT_EQ(s.overlays().average.days, 1u);
  s.key(Key::Pivot);
  EXPECT_FALSE(s.overlays().pivot);
  EXPECT_FALSE(s.key(Key::Quit));
}

TEST_F(Session, PrintsThePlainChartAndSaysWhenThePrinterIsNotReady) {
  ChartSession s = open(60);
  s.key(Key::Pivot);
  const Grid shown = s.draw(Glyphs::Ascii);
  EXPECT_TRUE(s.key(Key::Print, &h.printer));
  ASSERT_EQ(h.printer.lines.size(), 24u);  // the chart without its key bar
  EXPECT_EQ(h.printer.printouts, 1);
  EXPECT_EQ(shown.row_text(24).substr(0, 6), "? keys");
  for (int r = 0; r < 24; ++r) {
    std::string row = shown.row_text(r);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(h.printer.lines[static_cast<std::size_t>(r)], row);
  }
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).substr(0, 7), "PRINTED");
  h.printer.ready = false;
  s.key(Key::Print, &h.printer);
  const std::string line = s.draw(Glyphs::Ascii).row_text(24);
  EXPECT_NE(line.find("PRINTER"), std::string::npos) << line;
  s.key(Key::Left);
  EXPECT_EQ(s.draw(Glyphs::Ascii).row_text(24).find("PRINTER"), std::string::npos);
  // From a terminal too small for the chart the printout is the chart of
  // 80 x 25, never the message.
  h.printer.ready = true;
  s.resize(30, 10);
  s.key(Key::Print, &h.printer);
  ASSERT_EQ(h.printer.lines.size(), 48u);
  EXPECT_EQ(h.printer.lines[24].substr(0, 14), "D MARK  DM.ASC");
}

TEST_F(Session, ResizesFollowedDownToOneLineAndBack) {
  ChartSession s = open(300);
  s.resize(39, 12);
  EXPECT_EQ(s.draw(Glyphs::Unicode).row_text(0).substr(0, 13), "qvchart needs");
  s.resize(120, 40);
  const Grid g = s.draw(Glyphs::Unicode);
  EXPECT_EQ(g.width(), 120);
  EXPECT_EQ(s.cursor(), 299);
  EXPECT_EQ(s.view_first(), 300 - plot_columns(120) / 2);
  EXPECT_NE(g.row_text(38).find("OI "), std::string::npos);
}

// The days come from the file's end while the R.S.I. pane is off and from
// a reading of the whole file while it is on: the same candles either way,
// wherever the view has been moved to.
TEST_F(Session, TheDaysFromTheEndAreTheWholeReadsWhereverTheViewGoes) {
  test::write_days(h.dir() / "DM.ASC", 5000);
  ChartSession s(h.dir(), currency(1), std::nullopt, {AverageKind::Simple, 20},
                 {AverageKind::Linear, 50});
  s.resize(80, 25);
  const Key moves[] = {Key::PageUp, Key::PageUp, Key::Home, Key::PageDown, Key::End};
  for (int i = 0; i <= 60; ++i) {
    const Key k = i < 40 ? Key::PageUp : moves[i % 5];
    s.key(k);
    if (i % 7 != 0) continue;
    const std::vector<Candle> from_end = s.shown();
    s.key(Key::Rsi);
    const std::vector<Candle> whole = s.shown();
    s.key(Key::Rsi);
    ASSERT_EQ(from_end.size(), whole.size()) << i;
    for (std::size_t c = 0; c < whole.size(); ++c) {
      EXPECT_EQ(from_end[c].last.date, whole[c].last.date) << i;
      EXPECT_EQ(from_end[c].close, whole[c].close) << i;
      EXPECT_EQ(from_end[c].average, whole[c].average) << i;
      EXPECT_EQ(from_end[c].second_average, whole[c].second_average) << i;
    }
  }
}

// A day damaged in the middle of a long file does not keep its last days
// from the screen; the key that reaches it meets the damaged-file failure
// that naming the record, as a reading from the start always gave.
TEST_F(Session, ADamagedDayInTheMiddleIsNamedByTheKeyThatReachesIt) {
  test::write_days(h.dir() / "DM.ASC", 3000);
  std::string bytes = h.read_file("DM.ASC");
  std::size_t line = 0;  // where the 1501st day's line starts
  for (int i = 0; i < 1500; ++i) line = bytes.find('\n', line) + 1;
  bytes.replace(line + 7, 6, "0.65x1");
  h.write_file("DM.ASC", bytes);
  ChartSession s(h.dir(), currency(1));
  s.resize(80, 25);
  EXPECT_EQ(s.cursor(), 2999);
  EXPECT_FALSE(s.shown().empty());
  s.key(Key::Home);  // the first days are read forward, not as far as the damage
  EXPECT_EQ(s.cursor(), 0);
  s.key(Key::End);
  // The page that would reach the damaged record leaves the chart where it
  // was, the record named on the status line; the keys go on working.
  const Grid shown = s.draw(Glyphs::Ascii);
  std::string said;
  long view_before = 0;
  for (int page = 0; page < 3000 && said.empty(); ++page) {
    view_before = s.view_first();
    s.key(Key::PageUp);
    said = s.message();
  }
  EXPECT_EQ(said, "BAD VALUE IN DM.ASC (RECORD 1501)");
  EXPECT_GT(s.view_first(), 1400);
  EXPECT_EQ(s.view_first(), view_before);
  EXPECT_NE(s.draw(Glyphs::Ascii).text().find("BAD VALUE IN DM.ASC (RECORD 1501)"),
            std::string::npos);
  for (const Key k : {Key::Zoom, Key::Rsi}) {
    s.key(k);
    EXPECT_EQ(s.message(), "BAD VALUE IN DM.ASC (RECORD 1501)");
    EXPECT_EQ(s.period(), Period::Day);
  }
  s.key(Key::End);
  EXPECT_EQ(s.cursor(), 2999);
  EXPECT_EQ(s.draw(Glyphs::Ascii).text(), shown.text());
}

TEST_F(Session, AnEmptyFileIsRefusedAndOneDayIsAChart) {
  h.write_file("DM.ASC", "");
  EXPECT_THROW(ChartSession(h.dir(), currency(1)), ChartSession::EmptyFile);
  // A file holding nothing but the DOS end-of-file mark has no day either, and is refused like one
  // of no bytes.
  h.write_file("DM.ASC", "\x1a");
  EXPECT_THROW(ChartSession(h.dir(), currency(1)), ChartSession::EmptyFile);
  ChartSession one = open(1);
  // With a single candle each move is clamped to 0, PageUp included, which first sets the view far
  // below 0. The two zooms make the same day a week and then a month.
  for (Key k : {Key::Left, Key::Right, Key::PageUp, Key::End, Key::Zoom, Key::Zoom, Key::Ladder}) {
    one.key(k);
    EXPECT_EQ(one.cursor(), 0);
  }
  EXPECT_NE(one.draw(Glyphs::Ascii).text().find("1-1 OF 1"), std::string::npos);
}

TEST(PrintoutsTold, SaysWhereTheRunsPrintoutsWentAndShowsNoControlByte) {
  struct Case {
    int printouts;
    const char* destination;
    const char* told;
  };
  const Case cases[] = {
      {0, "/data/LPT1.TXT", ""},
      {1, "/data/LPT1.TXT", "1 printout appended to '/data/LPT1.TXT'"},
      {3, "/home/t/quovant-print.txt", "3 printouts appended to '/home/t/quovant-print.txt'"},
      {2, "|lpr -P desk", "2 printouts sent to the print command 'lpr -P desk'"},
      {1, "/tmp/a\x1b]0;X\x07.txt", "1 printout appended to '/tmp/a\\x1b]0;X\\x07.txt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    EXPECT_EQ(printouts_told(c.printouts, c.destination), c.told);
  }
}

// 27 is Escape and 3 is Ctrl-C as a character; both end the session like q. Characters without a
// meaning, 0 among them, give Other, which key() accepts without ending the session.
TEST(KeyOfChar, TheChartsKeys) {
  const std::pair<int, Key> keys[] = {
      {'h', Key::Left},      {'l', Key::Right},   {'z', Key::Zoom},     {'r', Key::Pivot},
      {'f', Key::Fibonacci}, {'m', Key::Average}, {'+', Key::MoreDays}, {'-', Key::FewerDays},
      {'a', Key::Ladder},    {'?', Key::Help},    {'P', Key::Print},    {'q', Key::Quit},
      {27, Key::Quit},       {3, Key::Quit},      {'x', Key::Other},    {0, Key::Other},
  };
  for (auto [ch, key] : keys) EXPECT_EQ(key_of_char(ch), key) << ch;
}

}  // namespace
}  // namespace qv::chart

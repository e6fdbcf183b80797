// qvchart in a pseudo-terminal read by an independent emulator: it starts
// on the last day, steps and scrolls, follows resizes down to its one-line
// message and back, zooms, prints, and leaves the terminal as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "console/testing/headless.h"
#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

class ChartInTerminal : public ::testing::Test {
 protected:
  // A script that starts qvchart with `args` in the data folder.
  fs::path chart_command(const std::string& args) {
    const fs::path script = dir / "chart.sh";
    std::ofstream(script) << "#!/bin/sh\nexec '" << program_path("qvchart").string() << "' " << args
                          << "\n";
    ::chmod(script.c_str(), 0755);
    return script;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir = fresh_sample_copy();
};

TEST_F(ChartInTerminal, StartsResizesScrollsZoomsPrintsAndQuits) {
  PtyTerminal term(chart_command("dm"), dir, {{"QV_PRINTER", (dir / "print.txt").string()}});
  const struct termios before = term.modes();
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  DAYS  218-251 OF 251", 1)) << term.screen_text();
  ASSERT_TRUE(term.wait_for("2025-12-31 O 0.6528 H 0.6564 L 0.6503 S 0.6516 V 29863 OI 55789", 24))
      << term.screen_text();
  term.settle();
  const std::size_t first_paint = term.bytes_received();

  term.type("\x1bOD");  // the left arrow: the day before
  ASSERT_TRUE(term.wait_for("2025-12-30 O ", 24)) << term.screen_text();
  term.settle();
  // Only what changed is sent: the cursor's two columns, its date, the
  // status line.
  EXPECT_LT(term.bytes_received() - first_paint, first_paint / 4);
  term.type("h");
  ASSERT_TRUE(term.wait_for("2025-12-29 O ", 24)) << term.screen_text();
  term.type("\x1bOH");  // Home: the first day, the view scrolled back
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  DAYS  1-34 OF 251", 1)) << term.screen_text();
  ASSERT_TRUE(term.wait_for("2025-01-02 O ", 24));
  term.type("\x1bOF");  // End
  ASSERT_TRUE(term.wait_for("2025-12-31 O ", 24));

  term.resize(30, 100);
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  DAYS  208-251 OF 251", 1)) << term.screen_text();
  ASSERT_TRUE(term.wait_for("2025-12-31 O ", 29)) << term.screen_text();
  // Smaller again: nothing of the wider chart stays behind, the last cell
  // of the last row included.
  term.resize(14, 50);
  ASSERT_TRUE(term.wait_for("OI 55789  ? keys", 14)) << term.screen_text();
  term.settle();
  EXPECT_EQ(term.row(14), "V 29863 OI 55789  ? keys" + std::string(26, ' ')) << term.screen_text();
  // Smaller again: nothing of the wider chart stays behind, the last cell
  // of the last row included.
  term.resize(14, 50);
  ASSERT_TRUE(term.wait_for("OI 55789  ? keys", 14)) << term.screen_text();
  term.settle();
  EXPECT_EQ(term.row(14), "V 29863 OI 55789  ? keys" + std::string(26, ' ')) << term.screen_text();
  term.resize(10, 30);
  ASSERT_TRUE(term.wait_for("needs 40 x 12, not 30 x 10", 1)) << term.screen_text();
  term.resize(25, 80);
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  DAYS  218-251 OF 251", 1)) << term.screen_text();

  // A resize is drawn once, not again and again.
  term.settle();
  const std::size_t settled = term.bytes_received();
  term.settle(std::chrono::milliseconds(300));
  EXPECT_EQ(term.bytes_received(), settled);
  term.type("z");
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  WEEKS  20-53 OF 53", 1)) << term.screen_text();
  ASSERT_TRUE(term.wait_for("2025-12-29 TO 2025-12-31 O ", 24)) << term.screen_text();
  term.type("rP");
  ASSERT_TRUE(term.wait_for("PRINTED", 25)) << term.screen_text();
  const std::string printed = read_file_bytes(dir / "print.txt");
  EXPECT_NE(printed.find("D MARK  DM.ASC  WEEKS  20-53 OF 53  PIVOT\r\n"), std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("\xe2"), std::string::npos);  // plain ASCII on paper

  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
  const struct termios after = term.modes();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(term.row(1).find("D MARK"), std::string::npos) << term.screen_text();
  // Nothing was written but the printout.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "print.txt" || name == "chart.sh" ||
                fs::exists(fs::path(QV_SOURCE_DIR) / "sample" / name))
        << name;
  }
}

// A step of the cursor and a scroll by a candle send little more than the
// cells they change, on each terminal the chart is used in; the screen
// stays what a whole paint would show.
TEST_F(ChartInTerminal, AStepAndAScrollSendLittleMoreThanTheCellsThatChange) {
  for (const char* term_type : {"xterm-256color", "screen", "tmux-256color"}) {
    SCOPED_TRACE(term_type);
    PtyTerminal term(chart_command("dm"), dir, {{"TERM", term_type}});
    if (std::string(term_type) != "xterm-256color") term.without_background_erase();
    ASSERT_TRUE(term.wait_for("2025-12-31 O ", 24)) << term.screen_text();
    term.settle();
    const auto bytes_for = [&term](const char* keys, const char* shows, int row) {
      const std::vector<CellLook> before = term.cells();
      const std::size_t sent = term.bytes_received();
      term.type(keys);
      EXPECT_TRUE(term.wait_for(shows, row)) << term.screen_text();
      term.settle();
      const Change change = change_between(before, term.cells());
      EXPECT_GT(change.bytes, 0U);
      return std::pair(term.bytes_received() - sent, change.bytes);
    };
    const auto [step, step_cells] = bytes_for("h", "2025-12-30 O ", 24);
    EXPECT_LE(step, 3 * step_cells) << step << " bytes for " << step_cells;
    // To the left edge of the view, then one more: the view scrolls.
    for (int i = 0; i < 32; ++i) term.type("h");
    ASSERT_TRUE(term.wait_for("DAYS  218-251 OF 251", 1));
    term.settle();
    const std::string edge = term.row(24);
    const auto [scroll, scroll_cells] = bytes_for("h", "DAYS  217-250 OF 251", 1);
    EXPECT_NE(term.row(24), edge);
    EXPECT_LE(scroll, 3 * scroll_cells) << scroll << " bytes for " << scroll_cells;
    // What the emulator shows is the whole paint of the same chart.
    const std::string shown = term.screen_text();
    term.resize(25, 79);
    term.resize(25, 80);
    ASSERT_TRUE(term.wait_for("DAYS  217-250 OF 251", 1));
    term.settle();
    EXPECT_EQ(term.screen_text(), shown);
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

TEST_F(ChartInTerminal, WithoutColourOrUnicodeTheGlyphsTellUpFromDown) {
  PtyTerminal term(chart_command("--dir . AUSSIE"), dir, {{"NO_COLOR", "1"}, {"LANG", "C"}});
  ASSERT_TRUE(term.wait_for("AUSSIE  AD.ASC  DAYS", 1)) << term.screen_text();
  term.settle();
  const std::string text = term.screen_text();
  EXPECT_NE(text.find('#'), std::string::npos);
  EXPECT_NE(text.find('='), std::string::npos);
  EXPECT_EQ(text.find("\xe2"), std::string::npos) << text;  // no box drawing
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const CellLook look = term.cell(r, c);
      ASSERT_TRUE(look.fg == -1 && look.bg == -1) << r << "," << c;
    }
  }
  term.type("\x1b");  // Escape ends it too
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(ChartInTerminal, UnreadableFilesAndWrongArgumentsSayOneLine) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  std::ofstream(dir / "SF.ASC", std::ios::trunc) << "910611,.65,x\r\n";
  std::ofstream(dir / "JY.ASC", std::ios::trunc) << "";
  fs::remove(dir / "CD.ASC");
  const Case cases[] = {
      {"swiss", 1, "qvchart: SF.ASC: damaged, a value that is not a number (record 1)"},
      {"yen", 1, "qvchart: JY.ASC: holds no days yet"},
      {"canada", 1, "qvchart: CD.ASC: no such daily file in '.'"},
      {"euro", 2, "qvchart: no currency 'euro'"},
      {"", 2, "qvchart: needs a CURRENCY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    PtyTerminal term(chart_command(c.args), dir);
    EXPECT_TRUE(term.wait_for(c.says, 1)) << term.screen_text();
    EXPECT_EQ(term.wait_exit(), c.status);
  }
}

TEST_F(ChartInTerminal, WithoutAFullScreenTerminalItSaysSo) {
  for (const char* term_name : {"", "dumb"}) {
    SCOPED_TRACE(term_name);
    PtyTerminal term(chart_command("dm"), dir, {{"TERM", term_name}});
    EXPECT_TRUE(term.wait_for("qvchart: needs a full-screen terminal (TERM is", 1))
        << term.screen_text();
    EXPECT_EQ(term.wait_exit(), 1);
  }
}

// Each key that moves the chart, as the terminal sends it, and keys that are
// none of the chart's (an arrow it does not use, a function key, Alt with a
// letter, a sequence the terminal's description does not know, Ctrl-S):
// they move nothing and end nothing.
TEST_F(ChartInTerminal, TheMovingKeysAndKeysThatAreNone) {
  struct Step {
    const char* key;
    const char* title;  // the days shown, on row 1
    const char* day;    // the cursor's day, on row 24
  };
  const Step steps[] = {
      {"\x1b[5~", "DAYS  184-217 OF 251", "2025-11-11 O "},  // Page Up
      {"\x1b[6~", "DAYS  218-251 OF 251", "2025-12-31 O "},  // Page Down
      {"\x1bOH", "DAYS  1-34 OF 251", "2025-01-02 O "},      // Home
      {"\x1bOC", "DAYS  1-34 OF 251", "2025-01-03 O "},      // the right arrow
      // The up arrow, F1, Alt-x, an unknown sequence, Ctrl-S; then l.
      {"\x1bOA\x1bOP\x1bx\x1b[99~\x13l", "DAYS  1-34 OF 251", "2025-01-06 O "},
      {"\x1bOF", "DAYS  218-251 OF 251", "2025-12-31 O "},  // End
  };
  PtyTerminal term(chart_command("dm"), dir);
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC  DAYS  218-251 OF 251", 1)) << term.screen_text();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.day);
    term.type(s.key);
    ASSERT_TRUE(term.wait_for(s.day, 24)) << term.screen_text();
    EXPECT_NE(term.row(1).find(s.title), std::string::npos) << term.screen_text();
  }
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(ChartInTerminal, ASignalEndsItWithTheTerminalAsItWas) {
  PtyTerminal term(chart_command("dm"), dir);
  const struct termios before = term.modes();
  ASSERT_TRUE(term.wait_for("D MARK  DM.ASC", 1)) << term.screen_text();
  term.settle();
  ::kill(term.pid(), SIGTERM);
  EXPECT_EQ(term.wait_exit(), 130);
  const struct termios after = term.modes();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
}

}  // namespace
}  // namespace qv::e2e

namespace qv::e2e {
namespace {

// quovant chart: the chart of the data folder that lasts, given the sample
// data on first use like QVMAIN.
TEST(QuovantChart, ShowsTheChartOfTheDataFolder) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("quovant-chart-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const fs::path script =
      fs::temp_directory_path() / ("quovant-chart-" + std::to_string(::getpid()) + ".sh");
  std::ofstream(script) << "#!/bin/sh\nexec '" << program_path("quovant").string()
                        << "' chart yen\n";
  ::chmod(script.c_str(), 0755);
  {
    PtyTerminal term(script, fs::temp_directory_path(), {{"QUOVANT_DATA", data.string()}});
    ASSERT_TRUE(term.wait_for("YEN  JY.ASC  DAYS", 1)) << term.screen_text();
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
  EXPECT_TRUE(fs::exists(data / "JY.ASC"));
  std::ofstream(script) << "#!/bin/sh\nexec '" << program_path("quovant").string() << "' chart\n";
  PtyTerminal bare(script, fs::temp_directory_path(), {{"QUOVANT_DATA", data.string()}});
  EXPECT_TRUE(bare.wait_for("quovant: chart needs a CURRENCY", 1)) << bare.screen_text();
  EXPECT_EQ(bare.wait_exit(), 2);
  fs::remove_all(data);
  fs::remove(script);
}

}  // namespace
}  // namespace qv::e2e

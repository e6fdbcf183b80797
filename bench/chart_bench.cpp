// What qvchart and qvdata levels cost on long daily files: the first paint
// at a thousand, a million and ten million days in a pseudo-terminal read by
// libvterm beside a bare ncurses paint of the same screen, the bytes sent
// for one step of the cursor and for one scroll (as xterm, screen and tmux
// describe themselves), the chart's peak memory, each key at ten million
// days, and qvdata levels --format json on the twenty-year file beside a
// bare process start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chart/chart_session.h"
#include "chart/chart_test_support.h"
#include "marketdata/currency.h"
#include "tests/e2e/pty_terminal.h"

extern char** environ;

using namespace qv::e2e;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The peak resident memory of a running process, in KiB.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

fs::path chart_script(const fs::path& dir) {
  const fs::path script = dir / "chart.sh";
  std::ofstream(script) << "#!/bin/sh\nexec '" << program_path("qvchart").string() << "' dm\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

// The best of `runs` wall times of a program run to its end, output to
// /dev/null.
double best_run_ms(const std::vector<std::string>& argv, int runs) {
  double best = 1e30;
  for (int i = 0; i <= runs; ++i) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const auto t = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) return -1;
    int st = 0;
    ::waitpid(pid, &st, 0);
    const double ms = ms_since(t);
    posix_spawn_file_actions_destroy(&fa);
    if (i > 0) best = std::min(best, ms);  // the first run warms the page cache
  }
  return best;
}

// The bytes a key sends beside the UTF-8 bytes of the cells it changes.
void bytes_per_key(PtyTerminal& term, const char* what, const std::string& keys,
                   const char* title = nullptr) {
  const std::vector<CellLook> before = term.cells();
  const std::size_t sent_before = term.bytes_received();
  const auto start = Clock::now();
  term.type(keys);
  if (title) term.wait_for(title, 1, std::chrono::seconds(60));
  term.settle();
  const double ms = ms_since(start);
  const std::size_t sent = term.bytes_received() - sent_before;
  const Change change = change_between(before, term.cells());
  const std::size_t cells = change.cells, changed = change.bytes;
  // The time includes the quiet wait that tells the paint has ended.
  std::printf(
      "          %-24s %6zu bytes sent for %4zu cells changed (%5zu bytes): %.1fx, %.0f ms\n", what,
      sent, cells, changed,
      changed ? static_cast<double>(sent) / static_cast<double>(changed) : 0.0, ms);
}

void chart_of(long days, bool steps, const char* term_type = "xterm-256color") {
  const fs::path dir = fs::temp_directory_path() / ("qvchart-bench-" + std::to_string(days));
  fs::remove_all(dir);
  fs::create_directories(dir);
  qv::chart::test::write_days(dir / "DM.ASC", days);
  const auto size = fs::file_size(dir / "DM.ASC");
  const auto start = Clock::now();
  PtyTerminal term(chart_script(dir), dir, {{"QV_PRINTER", "/dev/null"}, {"TERM", term_type}});
  term.wait_for(" OI ", 24, std::chrono::seconds(60));
  const double first_paint = ms_since(start);
  term.settle();
  std::printf("%8ld days (%6.1f MB, %s): first paint %8.1f ms, %zu bytes; peak memory %ld KiB\n",
              days, static_cast<double>(size) / 1e6, term_type, first_paint, term.bytes_received(),
              peak_kib(term.pid()));
  if (steps) {
    bytes_per_key(term, "one step of the cursor:", "h");
    for (int i = 0; i < 32; ++i) term.type("h");  // to the left edge of the view
    term.settle();
    bytes_per_key(term, "one scroll by a candle:", "h");
    bytes_per_key(term, "zoom to weeks:", "z", "WEEKS");
    bytes_per_key(term, "one step in weeks:", "h");
    std::printf("          peak memory after scrolling: %ld KiB\n", peak_kib(term.pid()));
  }
  term.type("q");
  term.wait_exit();
  fs::remove_all(dir);
}

fs::path days_folder(long days) {
  const fs::path dir = fs::temp_directory_path() / ("qvchart-bench-" + std::to_string(days));
  fs::remove_all(dir);
  fs::create_directories(dir);
  qv::chart::test::write_days(dir / "DM.ASC", days);
  return dir;
}

// Start to the status line's " OI " of `program` in a pseudo-terminal; its
// peak memory in `kib`.
double paint_ms(const fs::path& program, const fs::path& dir, long* kib) {
  const auto start = Clock::now();
  PtyTerminal term(program, dir, {{"QV_PRINTER", "/dev/null"}});
  term.wait_for(" OI ", 24, std::chrono::seconds(60));
  const double ms = ms_since(start);
  if (kib) *kib = peak_kib(term.pid());
  term.type("q");
  term.wait_exit();
  return ms;
}

// The chart's first paint beside a bare ncurses paint, taken by turns in
// one run: the best of seven of each, after one of each to warm the cache.
void first_paints(long days) {
  const fs::path dir = days_folder(days);
  const auto size = fs::file_size(dir / "DM.ASC");
  const fs::path chart = chart_script(dir);
  double best_chart = 1e30, best_bare = 1e30;
  long kib = 0;
  for (int i = 0; i <= 7; ++i) {
    const double c = paint_ms(chart, dir, &kib);
    const double b = paint_ms(QV_BARE_PAINT, dir, nullptr);
    if (i == 0) continue;
    best_chart = std::min(best_chart, c);
    best_bare = std::min(best_bare, b);
  }
  std::printf(
      "%8ld days (%6.1f MB): first paint %7.1f ms beside a bare ncurses paint %5.1f ms "
      "(%.2fx); peak memory %ld KiB\n",
      days, static_cast<double>(size) / 1e6, best_chart, best_bare, best_chart / best_bare, kib);
  fs::remove_all(dir);
}

// Each key at `days` timed in the process (the key and the drawing of the
// grid, without the terminal), from the last day on, in this order.
void keys_at(long days) {
  using qv::chart::Key;
  const fs::path dir = days_folder(days);
  const auto start = Clock::now();
  qv::chart::ChartSession s(dir, qv::currency(1));
  s.resize(80, 25);
  (void)s.draw(qv::chart::Glyphs::Unicode);
  std::printf("keys at %ld days: opened and drawn %.1f ms\n", days, ms_since(start));
  auto waited = Clock::now();
  s.take_count();
  std::printf("          the count taken, %.1f ms later\n", ms_since(waited));
  waited = Clock::now();
  s.wait_for_survey();
  std::printf("          the survey done, %.1f ms later\n", ms_since(waited));
  const struct {
    const char* what;
    Key key;
  } keys[] = {{"cursor step", Key::Left},
              {"page back", Key::PageUp},
              {"page back", Key::PageUp},
              {"scroll past the view", Key::Left},
              {"End", Key::End},
              {"Home", Key::Home},
              {"page on", Key::PageDown},
              {"End from Home", Key::End},
              {"average on", Key::Average},
              {"average's days +1", Key::MoreDays},
              {"steps on", Key::Steps},
              {"step period", Key::StepPeriod},
              {"volume pane", Key::Volume},
              {"pivot", Key::Pivot},
              {"ladder", Key::Ladder},
              {"R.S.I. pane on", Key::Rsi},
              {"R.S.I. pane off", Key::Rsi},
              {"zoom to weeks", Key::Zoom},
              {"zoom to months", Key::Zoom},
              {"zoom on", Key::Zoom},
              {"zoom to days", Key::Zoom},
              {"R.S.I. pane on", Key::Rsi},
              {"go to 1991-06-10", Key::GoTo},
              {"zoom to weeks", Key::Zoom},
              {"R.S.I. pane off", Key::Rsi}};
  for (const auto& k : keys) {
    if (k.key == Key::Left && std::string(k.what) == "scroll past the view") {
      for (long i = s.cursor() - s.view_first(); i > 0; --i) s.key(Key::Left);
    }
    const auto t = Clock::now();
    s.key(k.key);
    if (k.key == Key::GoTo) {
      for (const char c : std::string("910610\r")) {
        s.key(qv::chart::key_of_char(c), nullptr, static_cast<char32_t>(c));
      }
    }
    (void)s.draw(qv::chart::Glyphs::Unicode);
    std::printf("          %-22s %9.2f ms\n", k.what, ms_since(t));
  }
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // `chart_bench paint` measures the first paints and the keys alone.
  const bool paints_only = argc > 1 && std::string(argv[1]) == "paint";
  for (long days : {1000L, 1000000L, 10000000L}) first_paints(days);
  keys_at(10000000);
  if (paints_only) return 0;
  chart_of(5200, true);  // twenty years of trading days
  chart_of(5200, true, "screen");
  chart_of(5200, true, "tmux-256color");
  chart_of(1000000, true);
  chart_of(10000000, true);

  const fs::path dir = fs::temp_directory_path() / "qvdata-levels-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  qv::chart::test::write_days(dir / "DM.ASC", 5200);
  const std::string qvdata = program_path("qvdata").string();
  const double levels = best_run_ms(
      {qvdata, "--dir", dir.string(), "levels", "dm", "--forward", "20", "--format", "json"}, 20);
  const double bare = best_run_ms({"/bin/true"}, 20);
  std::printf("qvdata levels --format json, 5200 days: %.2f ms; /bin/true: %.2f ms\n", levels,
              bare);
  fs::remove_all(dir);
}

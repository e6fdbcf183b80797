// The chart's terminal: ncursesw in its own small file, nothing else of the
// chart knows it.
#include "chart/chart_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::chart {

namespace {

volatile sig_atomic_t g_stop = 0;

extern "C" void on_stop(int) { g_stop = 1; }

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the chart cleanly: a read of the
// keyboard is interrupted (no restart) and the loop sees the flag.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], &sa, &old_[i]);
    }
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction old_[4] {};
};

// The colour pair of each role; 0 is the terminal's own colours.
short pair_of(Role role) { return static_cast<short>(static_cast<int>(role) + 1); }

void set_up_colours() {
  const short kColours[] = {
      -1,            // Text
      COLOR_GREEN,   // Up
      COLOR_RED,     // Down
      -1,            // Axis
      COLOR_CYAN,    // Cursor
      COLOR_YELLOW,  // Pivot
      COLOR_MAGENTA, // Resistance
      COLOR_CYAN,    // Support
      COLOR_BLUE,    // Fibonacci
      COLOR_YELLOW,  // Average
      -1,            // Panel
      COLOR_YELLOW,  // Zone
      COLOR_RED,     // Warning
  };
  start_color();
  use_default_colors();
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    init_pair(static_cast<short>(i + 1), kColours[i], -1);
  }
}

attr_t attributes_of(Role role) {
  switch (role) {
    case Role::Pivot:
    case Role::Average:
    case Role::Zone:
    case Role::Warning:
      return A_BOLD;
    case Role::Cursor:
      return A_DIM;
    case Role::Panel:
      return A_REVERSE;
    default:
      return A_NORMAL;
  }
}

class Screen {
 public:
  Screen(bool colour) : colour_(colour) {}

  void show(const Grid& g) {
    for (int r = 0; r < g.height(); ++r) {
      for (int c = 0; c < g.width(); ++c) {
        const Cell& cell = g.at(r, c);
        // The last cell of the last row is left alone: writing it would
        // scroll terminals without automatic margins.
        if (r == g.height() - 1 && c == g.width() - 1) continue;
        const wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attributes_of(cell.role), colour_ ? pair_of(cell.role) : 0, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    refresh();
  }

 private:
  bool colour_;
};

Key key_of(wint_t ch, int kind) {
  if (kind == KEY_CODE_YES) {
    switch (ch) {
      case KEY_LEFT: return Key::Left;
      case KEY_RIGHT: return Key::Right;
      case KEY_PPAGE: return Key::PageUp;
      case KEY_NPAGE: return Key::PageDown;
      case KEY_HOME: return Key::Home;
      case KEY_END: return Key::End;
      default: return Key::Other;
    }
  }
  return ch < 128 ? key_of_char(static_cast<int>(ch)) : Key::Other;
}

// The terminal in the chart's modes while it lives, as it was afterwards.
class CursesSession {
 public:
  explicit CursesSession(SCREEN* s) : screen_(s) {}
  ~CursesSession() {
    endwin();
    delscreen(screen_);
  }

 private:
  SCREEN* screen_;
};

}  // namespace

int run_in_terminal(ChartSession& session, Printer& printer, TerminalChoices choices) {
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) {
    std::fprintf(stderr, "qvchart: needs a full-screen terminal (TERM is %s)\n",
                 term && *term ? term : "not set");
    return 1;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "qvchart: needs a terminal on standard input and output\n");
    return 1;
  }
  std::setlocale(LC_ALL, "");
  const bool unicode = !choices.ascii && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const StopSignals stop_signals;
  SCREEN* s = newterm(nullptr, stdout, stdin);
  if (!s) {
    std::fprintf(stderr, "qvchart: cannot use the terminal (TERM=%s)\n", term);
    return 1;
  }
  const CursesSession curses(s);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  const char* no_color = std::getenv("NO_COLOR");
  const bool colour = has_colors() && !(no_color && *no_color);
  if (colour) set_up_colours();
  Screen screen(colour);
  const Glyphs glyphs = unicode ? Glyphs::Unicode : Glyphs::Ascii;

  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  session.resize(cols, rows);
  screen.show(session.draw(glyphs));
  int failed_reads = 0;
  int status = 0;
  while (!g_stop) {
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (g_stop) break;
    if (kind == ERR) {
      // Interrupted by a signal that is not ours, or the terminal is gone.
      if (errno == EINTR && ++failed_reads < 100) continue;
      break;
    }
    failed_reads = 0;
    if (kind == OK && ch == 3) {  // Ctrl-C, read as a key in raw mode
      status = 130;
      break;
    }
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      getmaxyx(stdscr, rows, cols);
      session.resize(cols, rows);
      clearok(stdscr, TRUE);
    } else if (!session.key(key_of(ch, kind), &printer)) {
      break;
    }
    screen.show(session.draw(glyphs));
  }
  return g_stop ? 130 : status;
}

}  // namespace qv::chart

// The chart's terminal: ncursesw in its own small file, nothing else of the
// chart knows it.
#include "chart/chart_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::chart {

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};  // written by the signal handler, watched beside the keyboard

extern "C" void on_signal(int sig) {
  if (sig == SIGWINCH) {
    g_resized = 1;
  } else {
    g_stop = 1;
  }
  const int saved = errno;
  if (g_wake[1] >= 0) (void)!::write(g_wake[1], "", 1);
  errno = saved;
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the chart cleanly and SIGWINCH
// resizes it. Each wakes the wait for a key through a pipe, so that no
// signal is lost between looking at the flags and waiting: a resize is
// drawn at once, however it falls between keys.
class Signals {
 public:
  Signals() {
    if (::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // Restarted: a write to the terminal cut by a resize goes on whole; the
    // wait for a key is woken by the pipe.
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], &sa, &old_[i]);
    }
  }
  ~Signals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      ::sigaction(kSignals[i], &old_[i], nullptr);
    for (int& fd : g_wake) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // Blocks until a key may be read (true) or a signal came (false).
  static bool wait_for_key() {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const int n = ::poll(fds, g_wake[0] >= 0 ? 2 : 1, -1);
    if (n < 0) return false;  // EINTR: a signal
    if (g_wake[0] >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (::read(g_wake[0], drain, sizeof drain) > 0) {
      }
      return false;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
      g_stop = 1;  // the terminal has gone away
      return false;
    }
    return true;
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH};
  struct sigaction old_[5]{};
};

// The colour pair of each role; 0 is the terminal's own colours.
short pair_of(Role role) { return static_cast<short>(static_cast<int>(role) + 1); }

void set_up_colours() {
  const short kColours[] = {
      -1,             // Text
      COLOR_GREEN,    // Up
      COLOR_RED,      // Down
      -1,             // Axis
      COLOR_CYAN,     // Cursor
      COLOR_YELLOW,   // Pivot
      COLOR_MAGENTA,  // Resistance
      COLOR_CYAN,     // Support
      COLOR_BLUE,     // Fibonacci
      COLOR_YELLOW,   // Average
      -1,             // Panel
      COLOR_YELLOW,   // Zone
      COLOR_RED,      // Warning
      COLOR_WHITE,    // SecondAverage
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
    case Role::SecondAverage:
    case Role::Zone:
    case Role::Warning: return A_BOLD;
    case Role::Cursor: return A_DIM;
    case Role::Panel: return A_REVERSE;
    default: return A_NORMAL;
  }
}

bool input_waiting() {
  struct pollfd in {
    STDIN_FILENO, POLLIN, 0
  };
  return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
}

// After an Escape: true when it stands alone (the library has waited for
// more already); otherwise the rest of the sequence ("[" or "O", its
// parameters and final byte, or the key typed with Alt) is passed over,
// whether it waits in the library's own buffer or still in the terminal.
bool escape_alone() {
  nodelay(stdscr, TRUE);
  wint_t ch = 0;
  bool alone = get_wch(&ch) == ERR;
  if (!alone && (ch == '[' || ch == 'O')) {
    while (get_wch(&ch) == OK) {
      if (ch >= 0x40 && ch <= 0x7E) break;
    }
  }
  nodelay(stdscr, FALSE);
  return alone;
}

class Screen {
 public:
  Screen(bool colour) : colour_(colour) {}

  void show(const Grid& g) {
    for (int r = 0; r < g.height(); ++r) {
      for (int c = 0; c < g.width(); ++c) {
        const Cell& cell = g.at(r, c);
        const wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attributes_of(cell.role), colour_ ? pair_of(cell.role) : 0, nullptr);
        // The last cell of the window cannot move the cursor on: the call
        // says so, the cell is written all the same and nothing scrolls.
        (void)mvadd_wch(r, c, &cc);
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
      case KEY_ENTER: return Key::Enter;
      case KEY_BACKSPACE: return Key::Backspace;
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
  // Before the terminal is set up, so that the library leaves these
  // signals to the chart.
  const Signals signals;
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
  int status = 0;
  bool more = true;
  while (more && !g_stop) {
    if (g_resized) {
      g_resized = 0;
      struct winsize ws {};
      if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
      }
      getmaxyx(stdscr, rows, cols);
      session.resize(cols, rows);
      clearok(stdscr, TRUE);
      screen.show(session.draw(glyphs));
      continue;
    }
    if (!Signals::wait_for_key()) continue;
    // Every key there is, then one paint. The read blocks (so that the
    // library waits for the rest of an arrow key's codes) and is made only
    // when input is there.
    bool changed = false;
    for (bool first = true;; first = false) {
      if (!first && (!input_waiting() || g_resized || g_stop)) break;
      wint_t ch = 0;
      const int kind = get_wch(&ch);
      if (kind == ERR) break;
      if (kind == OK && ch == 3) {  // Ctrl-C, read as a key in raw mode
        status = 130;
        more = false;
        break;
      }
      if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
        // The library's own word that the size changed (it follows a
        // resizeterm): the size is taken as it now stands.
        getmaxyx(stdscr, rows, cols);
        session.resize(cols, rows);
        changed = true;
        continue;
      }
      // Escape with more behind it is a key this terminal's description does
      // not know, or Alt with a key: only Escape alone ends the chart.
      if (kind == OK && ch == 27 && !escape_alone()) continue;
      changed = true;
      if (!session.key(key_of(ch, kind), &printer, kind == OK ? static_cast<char32_t>(ch) : 0)) {
        more = false;
        break;
      }
    }
    if (more && changed) screen.show(session.draw(glyphs));
  }
  return g_stop ? 130 : status;
}

}  // namespace qv::chart

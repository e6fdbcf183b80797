// The terminal taken and given back through ncursesw, and the signals of a
// full-screen program.
#include "console/platform/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/model/cp437.h"
#include "console/model/key_codes.h"
#include "console/model/terminal.h"
#include "console/platform/posix.h"

namespace qv {

namespace {

TerminalSession* g_session = nullptr;  // the session holding the terminal
std::function<void()> g_crash_stop;    // its owner's stop, for a crash (while it holds it)
struct sigaction g_library_resize {};  // the terminal library's own resize handler

// Ctrl-C and Ctrl-\\ typed while another program has the terminal are that
// program's: it gets them too. Sent to this program by name, and SIGTERM
// and SIGHUP always, they end this program and the one it waits for.
extern "C" void on_stop_signal(int sig, siginfo_t* info, void*) {
  const bool typed = info && info->si_code == SI_KERNEL;
  if ((sig == SIGINT || sig == SIGQUIT) && typed && child_in_front()) return;
  request_stop();
}

extern "C" void on_crash_signal(int sig) {
  // Not async-signal-safe in general, but the process is dying anyway and a
  // terminal left in raw mode is worse.
  if (g_session) {
    if (g_crash_stop) {
      g_crash_stop();
    } else {
      g_session->stop();
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The library follows the new size itself; every wait is woken as well, so
// that a program waiting for a key repaints at once.
extern "C" void on_resize_signal(int sig, siginfo_t* info, void* context) {
  if (g_library_resize.sa_flags & SA_SIGINFO) {
    if (g_library_resize.sa_sigaction) g_library_resize.sa_sigaction(sig, info, context);
  } else if (g_library_resize.sa_handler != SIG_DFL && g_library_resize.sa_handler != SIG_IGN) {
    g_library_resize.sa_handler(sig);
  }
  note_resize();
}

// Back from a stop (fg): the terminal library repaints the screen, at the
// size it knows. A terminal resized meanwhile sent its word to the shell
// that had it, not to us: it is given now.
extern "C" void on_continue_signal(int) {
  const int saved = errno;
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    ::raise(SIGWINCH);
  }
  errno = saved;
}

// Before the terminal library starts, so that it leaves these signals to
// the program.
void install_signal_handlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = on_stop_signal;
  sa.sa_flags = SA_SIGINFO;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
  // Signals that mean nothing to the program but would end it where it
  // stands (a stray kill -USR1, an alarm, a profiling timer, the real-time
  // signals) end it the way SIGTERM does: cleanly, the terminal given back.
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
    ::sigaction(sig, &sa, nullptr);
  }
#ifdef SIGSTKFLT
  ::sigaction(SIGSTKFLT, &sa, nullptr);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ::sigaction(sig, &sa, nullptr);
  sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_crash_signal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU}) {
    ::sigaction(sig, &sa, nullptr);
  }
  // A print command that dies is "printer not ready", not the end of us; a
  // file grown to the size limit fails its write ("CANNOT WRITE ...").
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_continue_signal;
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &sa, nullptr);
}

// After the terminal library started: its handler for resizes (it takes
// SIGWINCH when nobody else has) is called by ours, with its own flags.
void follow_resizes() {
  struct sigaction sa {};
  if (::sigaction(SIGWINCH, nullptr, &g_library_resize) != 0) return;
  sa = g_library_resize;
  sa.sa_sigaction = on_resize_signal;
  sa.sa_flags = (g_library_resize.sa_flags & ~static_cast<int>(SA_RESETHAND)) | SA_SIGINFO;
  ::sigaction(SIGWINCH, &sa, nullptr);
}

// The two-code keys: arrow, editing and function keys as 0 then a scan code.
int scan_code(unsigned key) {
  switch (key) {
    case KEY_UP: return 72;
    case KEY_DOWN: return 80;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_HOME: return 71;
    case KEY_END: return 79;
    case KEY_PPAGE: return 73;
    case KEY_NPAGE: return 81;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    case KEY_F(11): return 133;
    case KEY_F(12): return 134;
    default:
      if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + static_cast<int>(key - KEY_F(1));
      return -1;
  }
}

}  // namespace

bool TerminalSession::start(std::string* why) {
  if (held_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    *why = "needs a terminal on standard input and output";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) {
    *why = std::string("needs a full-screen terminal (TERM is ") +
           (term && *term ? "dumb" : "not set") + ")";
    return false;
  }
  install_signal_handlers();
  std::setlocale(LC_ALL, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  SCREEN* s = newterm(nullptr, stdout, stdin);
  if (!s) {
    *why = std::string("cannot use this terminal type (TERM=") + term + ")";
    return false;
  }
  screen_ = s;
  held_ = true;
  g_session = this;
  g_crash_stop = nullptr;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Ctrl-S and Ctrl-Q are keys here, not flow control that would freeze the
  // screen with nothing on it saying so.
  termios tio{};
  if (::tcgetattr(STDIN_FILENO, &tio) == 0) {
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &tio);
    def_prog_mode();
  }
  const char* no_color = std::getenv("NO_COLOR");
  colour_ = has_colors() && !(no_color && *no_color);
  follow_resizes();
  return true;
}

void TerminalSession::on_crash(std::function<void()> crash_stop) {
  if (held_) g_crash_stop = std::move(crash_stop);
}

void TerminalSession::stop(const std::function<void()>& leave) {
  if (!held_) return;
  held_ = false;
  // (The owner's crash stop stays set: it may be the caller.)
  if (g_session == this) g_session = nullptr;
  ::sigaction(SIGWINCH, &g_library_resize, nullptr);
  if (!isendwin()) {
    endwin();
  } else {
    // Taken back from a program it ran but not yet repainted: curses counts
    // itself ended, yet the terminal is in the program's modes again.
    reset_shell_mode();
  }
  if (leave) leave();
  std::fflush(stdout);
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

void append_key_codes(bool library_key, unsigned code, std::vector<int>* keys) {
  if (library_key) {
    if (code == KEY_BACKSPACE) {
      keys->push_back(kBackspaceKey);
    } else if (code == KEY_ENTER) {
      keys->push_back(kEnterKey);
    } else if (const int scan = scan_code(code); scan >= 0) {
      keys->push_back(0);
      keys->push_back(scan);
    }
    return;
  }
  if (code == 0) return;
  if (code == '\n' || code == '\r') {
    keys->push_back(kEnterKey);
  } else if (code == kDeleteByte) {
    keys->push_back(kBackspaceKey);
  } else if (code < 128) {
    keys->push_back(static_cast<int>(code));
  } else if (const std::uint8_t b = cp437::from_unicode(static_cast<char32_t>(code))) {
    keys->push_back(b);
  } else {
    // A character the PC set does not have: typed, but no character here.
    keys->push_back(kForeignKey);
  }
}

}  // namespace qv

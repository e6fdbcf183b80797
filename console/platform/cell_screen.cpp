// Cells at the terminal's own size through ncursesw.
#include "console/platform/cell_screen.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/model/key_codes.h"
#include "console/platform/posix.h"

namespace qv {

namespace {

// Each ink is a colour pair of its own on the terminal's own background,
// the terminal's own ink too: a change to pair 0 would cost an attribute
// reset on top of the colour.
constexpr short kInks = 9;

short pair_of(Ink ink) { return static_cast<short>(static_cast<int>(ink) + 1); }

attr_t attributes_of(const Look& look) {
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.dim) a |= A_DIM;
  if (look.reverse) a |= A_REVERSE;
  return a;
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
  const bool alone = get_wch(&ch) == ERR;
  if (!alone && (ch == '[' || ch == 'O')) {
    while (get_wch(&ch) == OK) {
      if (ch >= 0x40 && ch <= 0x7E) break;
    }
  }
  nodelay(stdscr, FALSE);
  return alone;
}

}  // namespace

CellScreen::CellScreen(TerminalSession& session) : colour_(session.colour()) {
  keypad(stdscr, TRUE);
  curs_set(0);
  // The cursor is hidden: it stays where the last cell sent leaves it, so
  // that no paint ends with a move back to a corner nobody sees.
  leaveok(stdscr, TRUE);
  if (colour_) {
    start_color();
    use_default_colors();
    // The inks after the terminal's own in the library's order: black,
    // red, green, yellow, blue ...
    for (short i = 1; i <= kInks; ++i) init_pair(i, static_cast<short>(i - 2), -1);
  }
}

int CellScreen::rows() const { return LINES; }
int CellScreen::cols() const { return COLS; }

void CellScreen::show(std::span<const TextCell> cells, int width) {
  if (width <= 0) return;
  const int height = static_cast<int>(cells.size()) / width;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const TextCell& cell = cells[static_cast<std::size_t>(r * width + c)];
      const wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
      cchar_t cc;
      setcchar(&cc, text, attributes_of(cell.look), colour_ ? pair_of(cell.look.ink) : 0, nullptr);
      // The last cell of the window cannot move the cursor on: the call
      // says so, the cell is written all the same and nothing scrolls.
      (void)mvadd_wch(r, c, &cc);
    }
  }
  if (repaint_) {
    repaint_ = false;
    clearok(stdscr, TRUE);
  }
  refresh();
}

// The size as the terminal has it now; the next show paints it whole, so
// that nothing of a larger screen stays behind.
void CellScreen::follow_size() {
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  repaint_ = true;
}

Typed CellScreen::wait() {
  Typed typed;
  for (;;) {
    struct pollfd in {
      STDIN_FILENO, POLLIN, 0
    };
    const Woken w = wait_for(0, nullptr, &in, 1, -1, true, true);
    if (w == Woken::Stop || w == Woken::TimedOut) {  // timed out without a limit: the wait failed
      typed.stop = true;
      return typed;
    }
    if (w == Woken::Resized) {
      follow_size();
      typed.resized = true;
      return typed;
    }
    if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(in.revents & POLLIN)) {
      typed.stop = true;  // the terminal has gone away
      return typed;
    }
    read_keys(&typed);
    if (typed.resized || !typed.keys.empty()) return typed;
  }
}

// Every key there is. The read blocks (so that the library waits for the
// rest of an arrow key's codes) and is made only when input is there.
void CellScreen::read_keys(Typed* typed) {
  for (bool first = true;; first = false) {
    if (!first && (!input_waiting() || stop_requested())) break;
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      // The library's own word that the size changed (it follows a
      // resizeterm): the size is taken as it now stands.
      typed->resized = true;
      continue;
    }
    if (kind == OK && ch == kEscapeKey && !escape_alone()) continue;
    append_key_codes(kind == KEY_CODE_YES, static_cast<unsigned>(ch), &typed->keys);
  }
}

}  // namespace qv

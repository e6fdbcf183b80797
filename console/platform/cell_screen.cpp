// Cells at the terminal's own size through ncursesw.
#include "console/platform/cell_screen.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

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

bool same_look(const Look& a, const Look& b) {
  return a.ink == b.ink && a.bold == b.bold && a.dim == b.dim && a.reverse == b.reverse;
}

bool same(const TextCell& a, const TextCell& b) {
  return a.ch == b.ch && same_look(a.look, b.look);
}

void append_utf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The terminal's own string for a capability, empty where it has none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<const char*>(-1) ? std::string(s) : std::string();
}

// Appends an attribute change, joined to the one just before where both
// are the terminal's "ESC [ ... m" (one sequence for a look, not one for
// each of its parts).
void append_sgr(const std::string& sgr, std::string* out) {
  const auto plain = [](std::string_view s) {
    if (s.size() < 3 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
    return s.substr(2, s.size() - 3).find_first_not_of("0123456789;") == std::string_view::npos;
  };
  const std::size_t last = out->rfind("\x1b[");
  if (plain(sgr) && last != std::string::npos && plain(std::string_view(*out).substr(last)) &&
      sgr.size() > 3) {
    out->pop_back();
    *out += out->size() - last == 2 ? "0;" : ";";  // a reset stays one
    out->append(sgr, 2);
  } else {
    *out += sgr;
  }
}

bool write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A move the terminal cannot make.
const std::string kNone = "\x7f";

std::string repeated(const std::string& step, int n) {
  if (step.empty()) return kNone;
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

std::string by(const std::string& cap, int n) {
  return cap.empty() ? kNone : std::string(tiparm(cap.c_str(), n));
}

}  // namespace

// The strings the screen sends itself; without one of them (or where the
// characters are not UTF-8) the library sends every change.
struct CellScreen::Strings {
  std::string move_to, right, right_by, left, left_by, up, up_by, down, down_by, column;
  std::string start_of_row, to_end_of_row;
  std::string normal, bold, dim, reverse, ink, own_ink;
  bool margin_waits = false;  // writing the last column neither wraps nor scrolls yet

  // The shortest way from where the cursor is (a row or column of -1: not
  // known) to a cell: its address, or up or down then along the row.
  std::string move(int at_r, int at_c, int r, int c) const {
    std::string best = tiparm(move_to.c_str(), r, c);
    if (at_r < 0 || at_c < 0) return best;
    const auto shortest = [](std::initializer_list<std::string> ways) {
      std::string s;
      bool found = false;
      for (const std::string& w : ways) {
        if (w != kNone && (!found || w.size() < s.size())) {
          s = w;
          found = true;
        }
      }
      return found ? s : kNone;
    };
    const std::string rows = at_r == r ? std::string()
                             : at_r < r
                                 ? shortest({repeated(down, r - at_r), by(down_by, r - at_r)})
                                 : shortest({repeated(up, at_r - r), by(up_by, at_r - r)});
    const std::string along =
        at_c == c
            ? std::string()
            : shortest({by(column, c),
                        at_c < c ? shortest({repeated(right, c - at_c), by(right_by, c - at_c)})
                                 : shortest({repeated(left, at_c - c), by(left_by, at_c - c)}),
                        from_start(c)});
    if (rows != kNone && along != kNone && rows.size() + along.size() < best.size()) {
      best = rows + along;
    }
    return best;
  }

  // To column `c` from the start of the row.
  std::string from_start(int c) const {
    if (start_of_row.empty()) return kNone;
    if (c == 0) return start_of_row;
    const std::string right_way = repeated(right, c);
    const std::string right_by_way = by(right_by, c);
    if (right_way == kNone && right_by_way == kNone) return kNone;
    const bool steps =
        right_by_way == kNone || (right_way != kNone && right_way.size() < right_by_way.size());
    return start_of_row + (steps ? right_way : right_by_way);
  }

  bool complete(bool colour) const {
    return !move_to.empty() && !normal.empty() && !bold.empty() && !dim.empty() &&
           !reverse.empty() && (!colour || (!ink.empty() && !own_ink.empty()));
  }
};

CellScreen::~CellScreen() = default;

CellScreen::CellScreen(TerminalSession& session) : colour_(session.colour()) {
  auto strings = std::make_unique<Strings>();
  strings->move_to = capability("cup");
  strings->right = capability("cuf1");
  strings->right_by = capability("cuf");
  strings->left = capability("cub1");
  strings->left_by = capability("cub");
  strings->up = capability("cuu1");
  strings->down = capability("cud1");
  // A line feed goes down a row in the same column only where the line
  // does not add a carriage return to it.
  struct termios modes {};
  if (strings->down == "\n" && (::tcgetattr(STDOUT_FILENO, &modes) != 0 ||
                                ((modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR)))) {
    strings->down.clear();
  }
  strings->start_of_row = capability("cr");
  strings->to_end_of_row = capability("el");
  strings->up_by = capability("cuu");
  strings->down_by = capability("cud");
  strings->column = capability("hpa");
  // The normal look without the switch back to the ordinary character set
  // (ESC ( B, or Shift In) that the terminal's reset carries: this screen never leaves that set
  // (its glyphs are UTF-8) and the library's own paints end with the
  // whole reset.
  strings->normal = capability("sgr0");
  if (strings->normal.rfind("\x1b(B", 0) == 0 && strings->normal.size() > 3) {
    strings->normal.erase(0, 3);
  }
  if (strings->normal.size() > 1 && strings->normal.back() == '\x0f') strings->normal.pop_back();
  strings->bold = capability("bold");
  strings->dim = capability("dim");
  strings->reverse = capability("rev");
  strings->ink = capability("setaf");
  strings->own_ink = capability("op");
  strings->margin_waits = tigetflag("xenl") > 0;
  if (session.unicode() && strings->complete(colour_)) strings_ = std::move(strings);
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
  const bool whole = !strings_ || repaint_ || width != shown_width_ ||
                     cells.size() != shown_.size() || height != LINES || width != COLS ||
                     cells.empty() ||
                     (!strings_->margin_waits && !same(cells.back(), shown_.back()));
  if (whole) {
    // The first paint, a resize, or a bottom-right corner that this
    // terminal would scroll on: the library paints it, whole when the
    // screen may not be what it last sent.
    if (repaint_ || sent_own_) clearok(stdscr, TRUE);
    repaint_ = false;
    sent_own_ = false;
    refresh();
  } else if (!send_changes(cells, width)) {
    repaint_ = true;  // the screen is not known after a failed write
  }
  shown_.assign(cells.begin(), cells.end());
  shown_width_ = width;
}

// Only the runs of cells that changed: each reached by the shortest of the
// terminal's moves (or by writing again the few plain cells in between),
// each look set only where it differs from the one before, the look back
// to normal at the end (so that the library, which believes it normal,
// and anything written after us start from it). The library is then told
// what the screen shows, so that its own later paints (a resize, the
// return from Ctrl-Z) start from the truth.
bool CellScreen::send_changes(std::span<const TextCell> cells, int width) {
  const Strings& t = *strings_;
  const int height = static_cast<int>(cells.size()) / width;
  std::string out;
  int at_r = -1, at_c = -1;  // where the cursor is, -1 when not known
  Look now;                  // the look the terminal writes with
  const auto ink_of = [](const Strings& s, Ink ink) {
    return by(s.ink, static_cast<int>(ink) - 1);
  };
  const auto set_look = [&](const Look& want) {
    Look from = now;
    if (!colour_) from.ink = want.ink;
    if (same_look(from, want)) return;
    // From the normal look: its emphasis, then its ink.
    const auto from_normal = [&] {
      std::string s = t.normal;
      append_sgr(want.bold ? t.bold : std::string(), &s);
      append_sgr(want.dim ? t.dim : std::string(), &s);
      append_sgr(want.reverse ? t.reverse : std::string(), &s);
      if (colour_ && want.ink != Ink::Own) append_sgr(ink_of(t, want.ink), &s);
      return s;
    };
    std::string change = from_normal();
    if (!(from.bold && !want.bold) && !(from.dim && !want.dim) &&
        !(from.reverse && !want.reverse)) {
      // Or only what is added, and the ink where it differs.
      std::string added;
      if (want.bold && !from.bold) append_sgr(t.bold, &added);
      if (want.dim && !from.dim) append_sgr(t.dim, &added);
      if (want.reverse && !from.reverse) append_sgr(t.reverse, &added);
      if (colour_ && want.ink != from.ink) {
        append_sgr(want.ink == Ink::Own ? t.own_ink : ink_of(t, want.ink), &added);
      }
      if (added.size() < change.size()) change = added;
    }
    append_sgr(change, &out);
    now = want;
  };
  // From cell `c` of the row starting at `row`: every cell blank on the
  // terminal's own background.
  const auto blank_to_end = [&](std::size_t row, int c) {
    for (int k = c; k < width; ++k) {
      const TextCell& cell = cells[row + static_cast<std::size_t>(k)];
      if (cell.ch != U' ' || cell.look.reverse) return false;
    }
    return true;
  };
  for (int r = 0; r < height; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    for (int c = 0; c < width; ++c) {
      const TextCell& cell = cells[row + static_cast<std::size_t>(c)];
      if (same(cell, shown_[row + static_cast<std::size_t>(c)])) continue;
      if (at_r != r || at_c != c) {
        std::string move = t.move(at_r, at_c, r, c);
        if (at_r == r && c > at_c && c - at_c <= static_cast<int>(move.size())) {
          // The cells in between written again, where they are plain
          // characters in the look the terminal writes with.
          std::string again;
          for (int k = at_c; k < c; ++k) {
            const TextCell& gap = cells[row + static_cast<std::size_t>(k)];
            if (gap.ch >= 0x80 || !same_look(gap.look, now)) break;
            again += static_cast<char>(gap.ch);
          }
          if (static_cast<int>(again.size()) == c - at_c && again.size() < move.size()) {
            move = again;
          }
        }
        out += move;
      }
      set_look(cell.look);
      if (!t.to_end_of_row.empty() && blank_to_end(row, c)) {
        // The rest of the row is blank: cleared in one, as a whole paint
        // leaves it (no blank written where the row ends).
        out += t.to_end_of_row;
        at_r = r;
        at_c = c;
        break;
      }
      append_utf8(cell.ch, &out);
      // After the last column the cursor waits at the margin, and after a
      // character the terminal shows wider or narrower than one cell it is
      // not where the next cell is: where it stands is not known to the
      // next move.
      const bool one_cell = cell.ch < 0x80 || ::wcwidth(static_cast<wchar_t>(cell.ch)) == 1;
      at_r = c + 1 < width && one_cell ? r : -1;
      at_c = c + 1 < width && one_cell ? c + 1 : -1;
    }
  }
  set_look(Look{});
  sent_own_ = true;
  wnoutrefresh(stdscr);
  (void)copywin(stdscr, curscr, 0, 0, 0, 0, height - 1, width - 1, FALSE);
  return write_all(out);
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

Typed CellScreen::wait(int also) {
  Typed typed;
  for (;;) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {also, POLLIN, 0}};
    struct pollfd& in = fds[0];
    const Woken w = wait_for(0, nullptr, fds, also >= 0 ? 2 : 1, -1, true, true);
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
    typed.also = also >= 0 && (fds[1].revents & POLLIN) != 0;
    if (in.revents & POLLIN) read_keys(&typed);
    if (typed.resized || !typed.keys.empty() || typed.also) return typed;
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

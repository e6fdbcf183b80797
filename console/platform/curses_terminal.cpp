// The ncursesw terminal behind the console.
#include "console/platform/curses_terminal.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <vector>

#include "console/model/cp437.h"
#include "console/platform/posix.h"
#include "console/records/failure.h"

namespace qv {

namespace {

// PC palette order (blue 1, green 2, cyan 3, red 4 ...) to curses order
// (red 1, green 2, yellow 3, blue 4 ...).
constexpr short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

WINDOW* win(void* w) { return static_cast<WINDOW*>(w); }

// Line-drawing fallbacks for a terminal without UTF-8.
chtype acs_for(std::uint8_t ch) {
  switch (ch) {
    case 0xC9:
    case 0xDA: return ACS_ULCORNER;
    case 0xBB:
    case 0xBF: return ACS_URCORNER;
    case 0xC8:
    case 0xC0: return ACS_LLCORNER;
    case 0xBC:
    case 0xD9: return ACS_LRCORNER;
    case 0xBA:
    case 0xB3: return ACS_VLINE;
    case 0xCD:
    case 0xC4: return ACS_HLINE;
    default: return 0;
  }
}

void put_terminfo(const char* cap) {
  if (cap && cap != reinterpret_cast<char*>(-1)) putp(cap);
}

bool has_cap(const char* cap) { return cap && cap != reinterpret_cast<char*>(-1); }

// One character in the terminal's multibyte encoding (UTF-8 here).
void put_wide(char32_t c) {
  char out[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(out, static_cast<wchar_t>(c), &state);
  if (n != static_cast<std::size_t>(-1)) std::fwrite(out, 1, n, stdout);
}

// The lowest row (1-based) holding a visible character; 0 for none.
int last_text_row(const Screen& s) {
  for (int r = kRows; r >= 1; --r) {
    for (int c = 1; c <= kCols; ++c) {
      if (s.at(r, c).ch != ' ') return r;
    }
  }
  return 0;
}

}  // namespace

void CursesTerminal::request_stop() { qv::request_stop(); }

CursesTerminal::~CursesTerminal() { stop(false, false); }

bool CursesTerminal::start(std::string* why) {
  if (!session_.start(why)) return false;
  started_ = true;
  // A crash gives the terminal back as an interrupt does.
  session_.on_crash([this] { stop(false); });
  utf8_ = session_.unicode();
  colour_ = session_.colour();
  if (colour_) {
    start_color();
    sixteen_ = COLORS >= 16;
    // The screens' own colours, bright white on blue, are made colour pair
    // 0: ncurses ends every update in pair 0, so an echoed key in those
    // colours costs the key itself and no colour changes.
    assume_default_colors(sixteen_ ? 15 : COLOR_WHITE, COLOR_BLUE);
  }
  WINDOW* in = newwin(1, 1, 0, 0);
  keypad(in, TRUE);
  meta(in, TRUE);
  wtimeout(in, 100);  // wake up now and then to notice a stop request
  untouchwin(in);
  input_ = in;
  leaveok(stdscr, FALSE);
  curs_set(1);
  // Without an alternate screen the program draws on the normal one.
  alternate_ = has_cap(enter_ca_mode);
  normal_painted_ = !alternate_;
  return true;
}

void CursesTerminal::stop(bool cleared, bool keep_screen) {
  if (!started_) return;
  started_ = false;
  session_.stop([&] {
    if (keep_screen && !cleared) {
      // The last screen stays readable on the terminal's own screen, and the
      // shell's prompt comes on the row under its last text.
      paint_normal_screen(model_);
      put_terminfo(exit_attribute_mode);
      const int below = last_text_row(model_);
      if (below < LINES) {
        put_terminfo(tparm(cursor_address, below, 0));
      } else {
        put_terminfo(tparm(cursor_address, LINES - 1, 0));
        std::fputs("\n", stdout);
      }
    }
    // The shell's own colours and a visible cursor, whatever a program
    // started meanwhile (the help guide) left behind and curses no longer
    // knows of.
    put_terminfo(exit_attribute_mode);
    put_terminfo(orig_pair);
    put_terminfo(cursor_normal);
    // A program that clears at its end, or is stopped, leaves the terminal
    // clean in its usual colours rather than a screen of ours painted there
    // for a program it ran (when no program ran, leaving the alternate
    // screen already brought back what the shell showed before).
    if (normal_painted_ && (cleared || !keep_screen)) put_terminfo(clear_screen);
    std::fflush(stdout);
    delwin(win(input_));
    input_ = nullptr;
  });
}

int CursesTerminal::attr_for(int fg, int bg, short* pair) {
  *pair = 0;
  if (!colour_) return A_NORMAL;
  int attr = A_NORMAL;
  short cf = kDosToCurses[fg & 7];
  if (fg >= 8) {
    if (sixteen_) {
      cf = static_cast<short>(cf + 8);
    } else {
      attr |= A_BOLD;  // eight colours: bright white is white in bold
    }
  }
  const short cb = kDosToCurses[bg & 7];
  if (cf == (sixteen_ ? 15 : COLOR_WHITE) && cb == COLOR_BLUE) return attr;  // pair 0
  auto key = std::make_pair(static_cast<int>(cf), static_cast<int>(cb));
  auto it = pairs_.find(key);
  if (it == pairs_.end()) {
    if (next_pair_ >= COLOR_PAIRS) return attr;  // out of pairs: plain text, never an invalid pair
    init_pair(next_pair_, cf, cb);
    it = pairs_.emplace(key, next_pair_++).first;
  }
  *pair = it->second;
  return attr;
}

void CursesTerminal::put_cell(int y, int x, const Cell& cell) {
  short pair = 0;
  const int attr = attr_for(cell.fg, cell.bg, &pair);
  if (utf8_) {
    wchar_t wc[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), 0};
    cchar_t cc;
    setcchar(&cc, wc, static_cast<attr_t>(attr), pair, nullptr);
    mvadd_wch(y, x, &cc);
  } else {
    chtype ch = acs_for(cell.ch);
    if (!ch) ch = (cell.ch >= 32 && cell.ch < 127) ? cell.ch : '?';
    mvaddch(y, x, ch | static_cast<chtype>(attr) | COLOR_PAIR(pair));
  }
}

void CursesTerminal::paint_too_small() {
  wbkgdset(stdscr, static_cast<chtype>(' '));
  const Cell blank{' ', 15, static_cast<std::uint8_t>(border_ & 7)};
  for (int y = 0; y < LINES; ++y) {
    for (int x = 0; x < COLS; ++x) put_cell(y, x, blank);
  }
  short pair = 0;
  const int attr = attr_for(15, border_ & 7, &pair);
  wattrset(stdscr, attr | COLOR_PAIR(pair));
  char text[120];
  std::snprintf(text, sizeof text, "QUOVANT NEEDS %d x %d - THIS TERMINAL IS %d x %d", kCols, kRows,
                COLS, LINES);
  const int len = static_cast<int>(std::strlen(text));
  const int x = COLS > len ? (COLS - len) / 2 : 0;
  mvaddnstr(LINES / 2, x, text, COLS - x);
  // Keys wait until the screen is big enough; the way out is Ctrl-C.
  const char* way_out = "ENLARGE THE WINDOW - OR PRESS CTRL-C TO END";
  const int out_len = static_cast<int>(std::strlen(way_out));
  if (LINES / 2 + 1 < LINES) {
    mvaddnstr(LINES / 2 + 1, COLS > out_len ? (COLS - out_len) / 2 : 0, way_out,
              COLS > out_len ? out_len : COLS);
  }
  wattrset(stdscr, A_NORMAL);
  wnoutrefresh(stdscr);
  update();
}

void CursesTerminal::paint(bool full) {
  if (LINES < kRows || COLS < kCols) {
    too_small_ = true;
    paint_too_small();
    return;
  }
  if (too_small_) {
    too_small_ = false;
    full = true;
  }
  if (full) {
    // The margin of a larger terminal takes the border colour. (Cells are
    // written with their own colours; the window background stays pair 0,
    // which ncurses would otherwise merge into every pair-0 cell.)
    wbkgdset(stdscr, static_cast<chtype>(' '));
    const Cell margin{' ', 0, static_cast<std::uint8_t>(border_ & 7)};
    for (int y = 0; y < LINES; ++y) {
      for (int x = (y < kRows ? kCols : 0); x < COLS; ++x) put_cell(y, x, margin);
    }
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = model_.at(r, c);
      Cell& was = shown_[(r - 1) * kCols + (c - 1)];
      if (full || !(cell == was)) {
        put_cell(r - 1, c - 1, cell);
        was = cell;
      }
    }
  }
  if (note_due()) {
    // The note over the bottom row; the cells remember it, so that the
    // next screen repaints them.
    const int len = static_cast<int>(std::min<std::size_t>(note_.size(), kCols));
    const int x = (kCols - len) / 2;
    for (int i = 0; i < len; ++i) {
      const Cell& under = model_.at(kRows, x + i + 1);
      const Cell cell{static_cast<std::uint8_t>(note_[static_cast<std::size_t>(i)]), under.fg,
                      under.bg};
      put_cell(kRows - 1, x + i, cell);
      shown_[(kRows - 1) * kCols + x + i] = cell;
    }
  }
  wmove(stdscr, model_.row() - 1, model_.col() - 1);
  wnoutrefresh(stdscr);
  update();
}

// Sends what changed. A write to the terminal that fails leaves curses
// believing the terminal shows what it never got, so the screen is sent
// again whole, from a cleared terminal.
void CursesTerminal::update() {
  auto send = [] {
    errno = 0;
    doupdate();
    return errno == 0 || errno == EINTR || errno == EAGAIN;
  };
  if (send()) return;
  // Once more at once, whole; if that fails too, whole the next time.
  clearok(curscr, TRUE);
  if (!send()) {
    need_full_ = true;
    clearok(curscr, TRUE);
  }
}

void CursesTerminal::present(const Screen& screen, int border) {
  if (!started_) return;
  // Keep the child's output showing, unless the screen is too small: then
  // the message saying so, since keys wait until it is big enough.
  const bool too_small = LINES < kRows || COLS < kCols;
  if (stale_ && screen.version() == stale_version_ && !too_small) return;
  bool full = need_full_ || border != border_;
  if (screen.version() != stale_version_ && words_covered_) {
    // The words under the too-small message are left for good: off the
    // terminal's own screen too.
    endwin();
    clear_own_screen();
    reset_prog_mode();
    clearok(curscr, TRUE);
    full = true;
  }
  if (screen.version() != stale_version_) words_covered_ = words_lost_ = false;
  if (stale_) {
    if (screen.version() == stale_version_) {
      cover_words();
    } else if (alternate_) {
      // What a program left on the terminal's own screen, and the screen of
      // ours painted there for it, are done with: a stop (Ctrl-Z) or the end
      // shows that screen clean, not the start-up banner.
      clear_own_screen();
    }
    stale_ = false;
    clearok(curscr, TRUE);
    full = true;
  }
  model_ = screen;
  border_ = border;
  need_full_ = false;
  printing_shown_ = false;
  paint(full);
}

int CursesTerminal::get_key() {
  if (!pending_keys_.empty()) {
    const int k = pending_keys_.front();
    pending_keys_.pop_front();
    return k;
  }
  int quick_errors = 0;
  for (;;) {
    if (stop_requested()) throw Interrupted();
    wint_t wch = 0;
    const auto asked = std::chrono::steady_clock::now();
    const int r = wget_wch(win(input_), &wch);
    if (r == ERR) {
      // A read that fails at once, again and again, is a terminal that has
      // gone away (its window closed without a hangup signal): stop cleanly
      // instead of spinning.
      const bool quick = std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(20);
      quick_errors = quick ? quick_errors + 1 : 0;
      if (quick_errors > 200) throw Interrupted();
      continue;
    }
    quick_errors = 0;
    if (r == KEY_CODE_YES && wch == KEY_RESIZE) {
      on_resize();
      continue;
    }
    // While the screen is too small to be seen, keys are not acted on (the
    // size now counts: the terminal may have grown while a program ran).
    if (LINES < kRows || COLS < kCols) continue;
    std::vector<int> keys;
    append_key_codes(r == KEY_CODE_YES, static_cast<unsigned>(wch), &keys);
    if (keys.empty()) continue;
    pending_keys_.insert(pending_keys_.end(), keys.begin() + 1, keys.end());
    return keys.front();
  }
}

// The terminal's own screen (outside curses) cleared in its usual colours.
void CursesTerminal::clear_own_screen() {
  put_terminfo(exit_attribute_mode);
  put_terminfo(orig_pair);
  put_terminfo(clear_screen);
  std::fflush(stdout);
  normal_painted_ = false;
}

// The message that the terminal is too small goes over a program's words
// still showing; with an alternate screen they wait under it on the
// terminal's own screen, without one they are gone.
void CursesTerminal::cover_words() {
  if (alternate_) {
    words_covered_ = true;
  } else {
    words_lost_ = true;
  }
}

// A resize repaints the waiting screen at once: the screen presented, or
// the words a program left, which stay while they can be seen.
void CursesTerminal::on_resize() {
  const bool small = LINES < kRows || COLS < kCols;
  if (stale_) {
    if (!small) {
      too_small_ = false;
      return;  // the words stand; the terminal keeps them
    }
    cover_words();
    stale_ = false;
    clearok(curscr, TRUE);
    paint(true);
    return;
  }
  if (words_covered_ && !small && model_.version() == stale_version_) {
    // Back to the terminal's own screen, where the words still are.
    words_covered_ = false;
    too_small_ = false;
    endwin();
    reset_prog_mode();
    stale_ = true;
    show_note();
    return;
  }
  paint(true);
}

bool CursesTerminal::note_due() const {
  return !note_.empty() && model_.version() == note_version_ && (note_at_once_ || words_lost_);
}

void CursesTerminal::note(std::string_view text, bool at_once) {
  if (!started_) return;
  note_ = std::string(text);
  note_at_once_ = at_once;
  note_version_ = model_.version();
  show_note();
}

// The note where the terminal stands now: written on its own screen over a
// program's words, or painted with the screen presented.
void CursesTerminal::show_note() {
  if (!note_due() || too_small_ || LINES < kRows || COLS < kCols) return;
  if (!stale_) {
    paint(false);
    return;
  }
  const int len = static_cast<int>(std::min<std::size_t>(note_.size(), kCols));
  const int x = (kCols - len) / 2;
  const Cell& under = model_.at(kRows, x + 1);
  put_terminfo(tparm(cursor_address, kRows - 1, x));
  set_colours_out(under.fg, under.bg);
  std::fwrite(note_.data(), 1, static_cast<std::size_t>(len), stdout);
  put_terminfo(exit_attribute_mode);
  std::fflush(stdout);
}

void CursesTerminal::drop_typed_keys() {
  if (!started_) return;
  pending_keys_.clear();
  wtimeout(win(input_), 0);
  for (;;) {
    wint_t wch = 0;
    const int r = wget_wch(win(input_), &wch);
    if (r == ERR) break;
    if (r == KEY_CODE_YES && wch == KEY_RESIZE) on_resize();
  }
  wtimeout(win(input_), 100);
}

bool CursesTerminal::printing() {
  if (!started_) return true;
  if (!printing_shown_) {
    // Over the bottom row; the next present() paints the screen whole again.
    const char* text = " PRINTING - PRESS ESC TO STOP ";
    const int len = static_cast<int>(std::strlen(text));
    const int cols = COLS < kCols ? COLS : kCols;
    const int rows = LINES < kRows ? LINES : kRows;
    wattrset(stdscr, A_REVERSE);
    mvaddnstr(rows - 1, cols > len ? (cols - len) / 2 : 0, text, cols);
    wattrset(stdscr, A_NORMAL);
    wnoutrefresh(stdscr);
    update();
    printing_shown_ = true;
    need_full_ = true;
  }
  // Esc stops the printout; other keys stay typed ahead, in order.
  bool stop = false;
  std::vector<std::pair<int, wint_t>> keys;
  wtimeout(win(input_), 0);
  for (;;) {
    wint_t wch = 0;
    const int r = wget_wch(win(input_), &wch);
    if (r == ERR) break;
    if (r == OK && wch == 27) {
      stop = true;
    } else if (!(r == KEY_CODE_YES && wch == KEY_RESIZE)) {
      keys.emplace_back(r, wch);
    }
  }
  wtimeout(win(input_), 100);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    if (it->first == KEY_CODE_YES) {
      ungetch(static_cast<int>(it->second));
    } else {
      unget_wch(static_cast<wchar_t>(it->second));
    }
  }
  return !stop;
}

// The fixed pause of a closing screen; a stop request ends it at once.
void CursesTerminal::pause_ms(int ms) {
  if (stop_requested() || pause_unless_stopped(ms)) throw Interrupted();
}

void CursesTerminal::set_colours_out(int fg, int bg) {
  put_terminfo(exit_attribute_mode);
  if (!colour_) return;
  const int cf = kDosToCurses[fg & 7] + ((fg >= 8 && sixteen_) ? 8 : 0);
  if (fg >= 8 && !sixteen_) put_terminfo(enter_bold_mode);
  put_terminfo(tparm(set_a_foreground, cf));
  put_terminfo(tparm(set_a_background, kDosToCurses[bg & 7]));
}

// The model written cell by cell onto the terminal's normal screen, outside
// curses: every blank is written in its colours, since an erase fills with
// the current background only on terminals that have that feature (not in
// tmux or screen). The rest of a larger terminal is erased in its usual
// colours.
void CursesTerminal::paint_normal_screen(const Screen& screen) {
  const int rows = LINES < kRows ? LINES : kRows;
  const int cols = COLS < kCols ? COLS : kCols;
  for (int r = 1; r <= rows; ++r) {
    put_terminfo(tparm(cursor_address, r - 1, 0));
    int fg = -1, bg = -1;
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.fg != fg || cell.bg != bg) {
        fg = cell.fg;
        bg = cell.bg;
        set_colours_out(fg, bg);
      }
      if (utf8_) {
        put_wide(cp437::to_unicode(cell.ch));
      } else if (const chtype line = acs_for(cell.ch)) {
        const bool alt = (line & A_ALTCHARSET) && has_cap(enter_alt_charset_mode);
        if (alt) put_terminfo(enter_alt_charset_mode);
        std::fputc(static_cast<int>(line & A_CHARTEXT), stdout);
        if (alt) put_terminfo(exit_alt_charset_mode);
      } else {
        std::fputc((cell.ch >= 32 && cell.ch < 127) ? cell.ch : '?', stdout);
      }
    }
    put_terminfo(exit_attribute_mode);
    if (COLS > kCols) put_terminfo(clr_eol);
  }
  if (LINES > kRows) {
    put_terminfo(tparm(cursor_address, kRows, 0));
    put_terminfo(clr_eos);
  }
  normal_painted_ = true;
}

void CursesTerminal::suspend(const Screen& screen, int fg, int bg) {
  if (!started_) return;
  present(screen, border_);
  def_prog_mode();
  endwin();
  // The child runs over the screen as it stands, on the terminal's normal
  // screen: the model is painted there, and the child's output lands at
  // the program's cursor in the current colours.
  paint_normal_screen(screen);
  set_colours_out(fg, bg);
  put_terminfo(tparm(cursor_address, screen.row() - 1, screen.col() - 1));
  std::fflush(stdout);
}

void CursesTerminal::resume() {
  if (!started_) return;
  reset_prog_mode();  // keys without echo again; the screen is not touched yet
  stale_ = true;
  stale_version_ = model_.version();
}

}  // namespace qv

// Running a program in a pseudo-terminal and reading its screen with libvterm.
#include "tests/e2e/pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <ranges>
#include <stdexcept>
#include <string_view>

#include "quovant_programs.h"

namespace qv::e2e {

namespace fs = std::filesystem;

namespace {
// Starts a program as a child on a pseudo-terminal and feeds its output to a libvterm emulator, so
// that tests can type keys and read back text and colours. Output moves only while wait_for,
// settle or wait_exit pumps: a read from the master side goes through feed into the emulator,
// whose cells the row and screen readers then show. With background erase off, feed splits the
// bytes into escape sequences, keeps a cut-off one in carry_ for the next read and rewrites those
// that clear cells. Callers count rows and columns from 1, libvterm from 0.
std::string to_utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2550, a frame's double line, becomes E2 95 90.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The length of the escape sequence at `at` (which holds ESC), or 0 when
// it is not complete yet.
std::size_t escape_length(const std::string& s, std::size_t at) {
  if (at + 1 >= s.size()) return 0;
  const char kind = s[at + 1];
  if (kind == '[') {
    // A CSI sequence runs to its first byte in 0x40 to 0x7E; parameters lie below that range. ESC
    // [ 2 J ends at index 3 and gives length 4.
    for (std::size_t i = at + 2; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x40 && c <= 0x7E) return i - at + 1;
    }
    return 0;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    // A string up to BEL or ST.
    for (std::size_t i = at + 2; i < s.size(); ++i) {
      if (s[i] == '\a') return i - at + 1;
      // When ESC is the last byte so far, the backslash may come with the next read, so the
      // sequence counts as incomplete.
      if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '\\') return i - at + 2;
    }
    return 0;
  }
  // These take one more byte after the kind, as in ESC ( B, so the length is 3 once that byte is
  // there.
  if (kind == '(' || kind == ')' || kind == '*' || kind == '+' || kind == '#' || kind == '%') {
    return at + 2 < s.size() ? 3 : 0;
  }
  return 2;
}

// Whether a complete escape sequence clears cells: the erases, inserts and
// deletes, the scrolls, and the index moves that scroll at a margin.
bool clears_cells(const std::string& seq) {
  // The size tells ESC M, a reverse index, from ESC [ M, which deletes lines and is caught by its
  // final letter below.
  if (seq.size() == 2) return seq[1] == 'D' || seq[1] == 'E' || seq[1] == 'M';
  if (seq[1] != '[') return false;
  const char final = seq.back();
  return std::string_view("JKX@PLMST").find(final) != std::string_view::npos;
}

int colour_index(const VTermColor& c, bool fg) {
  // The default flag is tested before the index because libvterm keeps it beside the colour's
  // type, so a default colour has a type as well.
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct RGB colour: not used by the programs
}
}  // namespace

PtyTerminal::PtyTerminal(const fs::path& program, const fs::path& dir,
                         std::map<std::string, std::string> env, int rows, int cols)
    : rows_(rows), cols_(cols) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The size goes in with the fork, so the program finds rows x cols at its very first query.
  child_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test process. wait_exit then reports 126 for a folder it could not enter
    // and 127 for a program that could not be started.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    ::unsetenv("QV_PRINTER");
    // The caller's settings come after the ones above and so override them. An empty value removes
    // the variable instead of setting it to nothing.
    for (const auto& [k, v] : env) {
      if (v.empty()) {
        ::unsetenv(k.c_str());
      } else {
        ::setenv(k.c_str(), v.c_str(), 1);
      }
    }
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Gives the alternate screen its own buffer, so that leaving it brings back what stood on the
  // ordinary screen before.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // An exit_status_ other than -1 means wait_exit has already reaped the child; its pid may belong
  // to another process by then and must not be signalled.
  if (child_ > 0 && exit_status_ == -1) {
    ::kill(child_, SIGKILL);
    int st = 0;
    ::waitpid(child_, &st, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

bool PtyTerminal::pump(std::chrono::milliseconds wait) {
  struct pollfd p {
    master_, POLLIN, 0
  };
  // False covers a quiet terminal as well as a failed poll or read. Linux fails the read of the
  // master once no process holds the other side open, which is how settle ends after the program
  // has gone.
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buf[8192];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  received_ += static_cast<std::size_t>(n);
  // The limit is tested before the append, so the read that crosses 65536 bytes is still kept
  // whole.
  if (raw_.size() < 65536) raw_.append(buf, static_cast<std::size_t>(n));
  tail_.append(buf, static_cast<std::size_t>(n));
  // Drops the oldest bytes: 16000 held and 1000 read make 17000, so the first 616 go.
  if (tail_.size() > 16384) tail_.erase(0, tail_.size() - 16384);
  feed(buf, static_cast<std::size_t>(n));
  return true;
}

void PtyTerminal::feed(const char* bytes, std::size_t n) {
  if (bce_) {
    vterm_input_write(vt_, bytes, n);
    return;
  }
  // libvterm fills cleared cells with the current background; a terminal
  // without that feature uses the default one. Each clearing sequence (and
  // each line feed on the bottom row) is fed with the default background
  // and the pen's background set back after it.
  std::string s = carry_ + std::string(bytes, n);
  carry_.clear();
  VTermState* state = vterm_obtain_state(vt_);
  std::size_t from = 0;
  std::size_t i = 0;
  // Sends the plain bytes between from and to unchanged. It has to run before the pen or the
  // cursor is looked at, since both depend on all that came earlier.
  auto flush = [&](std::size_t to) {
    if (to > from) vterm_input_write(vt_, s.data() + from, to - from);
    from = to;
  };
  while (i < s.size()) {
    if (s[i] == '\x1b') {
      const std::size_t len = escape_length(s, i);
      if (len == 0) break;  // the rest comes with the next read
      const std::string seq = s.substr(i, len);
      if (clears_cells(seq)) {
        flush(i);
        feed_erase(seq);
        // The sequence has already gone in through feed_erase; moving from past it keeps the next
        // flush from sending it twice.
        from = i + len;
      }
      i += len;
    } else if (s[i] == '\n' || s[i] == '\v' || s[i] == '\f') {
      flush(i);
      VTermPos at;
      vterm_state_get_cursorpos(state, &at);
      // Only a line feed on the bottom row is treated as a scroll; on other rows it stays among
      // the plain bytes.
      if (at.row == rows_ - 1) {
        feed_erase(std::string(1, s[i]));
        from = i + 1;
      }
      ++i;
    } else {
      ++i;
    }
  }
  // After a break i stands on the ESC of the unfinished sequence, so what precedes it is sent and
  // the rest is carried. After a full pass i is the size and carry_ becomes empty.
  flush(i);
  carry_ = s.substr(i);
}

void PtyTerminal::feed_erase(const std::string& sequence) {
  VTermValue bg;
  vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_BACKGROUND, &bg);
  if (VTERM_COLOR_IS_DEFAULT_BG(&bg.color)) {
    vterm_input_write(vt_, sequence.data(), sequence.size());
    return;
  }
  // With background 4, ESC [ K goes in as ESC [49m, ESC [ K, ESC [48;5;4m: the cells clear to the
  // default colour and later text is blue again.
  std::string out = "\x1b[49m" + sequence;
  if (VTERM_COLOR_IS_INDEXED(&bg.color)) {
    out += "\x1b[48;5;" + std::to_string(bg.color.indexed.idx) + "m";
  } else {
    out += "\x1b[48;2;" + std::to_string(bg.color.rgb.red) + ";" +
           std::to_string(bg.color.rgb.green) + ";" + std::to_string(bg.color.rgb.blue) + "m";
  }
  vterm_input_write(vt_, out.data(), out.size());
}

// Writes an X into the emulator alone, at the cursor, and reads that cell back with the pen it
// took. The X stays on the emulated screen, so read the screen's text first.
CellLook PtyTerminal::next_text_look() {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  vterm_input_write(vt_, "X", 1);
  return cell(pos.row + 1, pos.col + 1);
}

struct termios PtyTerminal::modes() const {
  struct termios t {};
  ::tcgetattr(master_, &t);
  return t;
}

void PtyTerminal::type(const std::string& keys) {
  std::size_t off = 0;
  // A write may take only part of the keys, so the rest is offered again from off.
  while (off < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + off, keys.size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
}

bool PtyTerminal::wait_for(const std::string& text, int at_row, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The screen is looked at before the clock, so text already showing counts at once, even if it
    // was there before the last key, and the final read is still examined.
    if (at_row > 0 ? row(at_row).find(text) != std::string::npos
                   : screen_text().find(text) != std::string::npos) {
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

void PtyTerminal::settle(std::chrono::milliseconds quiet) {
  while (pump(quiet)) {
  }
}

int PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pump(std::chrono::milliseconds(20));
    int st = 0;
    if (::waitpid(child_, &st, WNOHANG) == child_) {
      // Output written just before the end may still wait in the terminal; it is read here so that
      // the screen and tail_ are complete.
      settle(std::chrono::milliseconds(50));
      // An end by signal is given as a shell gives it: SIGSEGV, 11, becomes 139.
      exit_status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return exit_status_;
    }
  }
  return -1;
}

std::string PtyTerminal::row(int r) const {
  std::string out;
  for (int c = 1; c <= cols_; ++c) {
    const CellLook look = cell(r, c);
    // An untouched cell holds no character and counts as a space, so that columns keep their
    // places. The string's length is in bytes, and a frame character takes three.
    out += look.ch.empty() ? std::string(" ") : to_utf8(look.ch[0]);
  }
  return out;
}

std::vector<CellLook> PtyTerminal::cells() const {
  std::vector<CellLook> all;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= cols_; ++c) all.push_back(cell(r, c));
  }
  return all;
}

Change change_between(const std::vector<CellLook>& before, const std::vector<CellLook>& after) {
  Change change;
  // Cells are matched by index alone, so both lists must come from screens of the same width; the
  // longer list's surplus is left out.
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
    const CellLook& a = before[i];
    const CellLook& b = after[i];
    // A blank's ink and weight do not show: it changes with its character
    // or its background only.
    const bool blank = b.ch == U" " || b.ch.empty();
    if (a.ch == b.ch && a.bg == b.bg && (blank || (a.fg == b.fg && a.bold == b.bold))) continue;
    ++change.cells;
    std::size_t n = 0;
    for (char32_t c : b.ch) n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    change.bytes += std::max<std::size_t>(n, 1);  // a blank cell is one byte
  }
  return change;
}

CellLook PtyTerminal::cell(int r, int c) const {
  VTermScreenCell vc;
  VTermPos pos{r - 1, c - 1};
  vterm_screen_get_cell(screen_, pos, &vc);
  CellLook look;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i) look.ch += vc.chars[i];
  look.fg = colour_index(vc.fg, true);
  look.bg = colour_index(vc.bg, false);
  look.bold = vc.attrs.bold;
  return look;
}

std::string PtyTerminal::screen_text() const {
  std::string all;
  for (int r = 1; r <= rows_; ++r) all += row(r) + "\n";
  return all;
}

void PtyTerminal::resize(int rows, int cols) {
  // feed finds the bottom row through rows_, so it has to change together with the emulator's
  // size.
  rows_ = rows;
  cols_ = cols;
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);
  vterm_set_size(vt_, rows, cols);
}

std::unique_ptr<PtyTerminal> start_qvmain_to_menu(const fs::path& dir,
                                                  std::map<std::string, std::string> env,
                                                  std::string* failure, const fs::path& program,
                                                  bool background_erase) {
  auto term = std::make_unique<PtyTerminal>(program.empty() ? program_path("qvmain") : program, dir,
                                            std::move(env));
  // Must come before the first settle, which already feeds output to the emulator.
  if (!background_erase) term->without_background_erase();
  struct Step {
    const char* key;
    const char* shows;
    int row;
  };
  const Step steps[] = {{" ", "CONTENTS", 3},
                        {" ", "DISCLAIMER", 3},
                        {" ", "IMM LATEST ENTRIES", 4},
                        {"M", "MAKE A SELECTION", 25}};
  // The first key waits for a pause in the start-up output, as there is no text to wait for yet.
  term->settle(std::chrono::milliseconds(300));
  // Each key is typed only after the screen before it has shown its text. On a failure the
  // returned null drops the terminal, whose destructor kills the program.
  for (const Step& s : steps) {
    term->type(s.key);
    if (!term->wait_for(s.shows, s.row)) {
      *failure = "no " + std::string(s.shows) + ":\n" + term->screen_text();
      return nullptr;
    }
  }
  term->settle();
  return term;
}

fs::path program_path(const char* name) {
  const fs::path build(QV_BINARY_DIR);
  // The search goes by string_view so that the names' text is compared, not the pointer passed in.
  if (std::ranges::find(installed::kHelpPrograms, std::string_view(name)) !=
      std::ranges::end(installed::kHelpPrograms)) {
    return build / "libexec" / "quovant" / name;
  }
  return build / "bin" / name;
}

fs::path fresh_sample_copy() {
  // mkdtemp writes the chosen name over the six X's, so the pattern has to be a string that can be
  // changed. The folder is the caller's to remove.
  std::string pattern = (fs::temp_directory_path() / "quovant-e2e-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  fs::copy(fs::path(QV_SOURCE_DIR) / "sample", dir, fs::copy_options::recursive);
  return dir;
}

}  // namespace qv::e2e

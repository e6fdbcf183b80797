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
#include <stdexcept>

namespace qv::e2e {

namespace fs = std::filesystem;

namespace {
std::string to_utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

int colour_index(const VTermColor& c, bool fg) {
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
  child_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("NO_COLOR");
    ::unsetenv("QV_PRINTER");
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
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  if (child_ > 0 && exit_status_ == -1) {
    ::kill(child_, SIGKILL);
    int st = 0;
    ::waitpid(child_, &st, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

bool PtyTerminal::pump(std::chrono::milliseconds wait) {
  struct pollfd p {master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buf[8192];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  received_ += static_cast<std::size_t>(n);
  if (raw_.size() < 65536) raw_.append(buf, static_cast<std::size_t>(n));
  tail_.append(buf, static_cast<std::size_t>(n));
  if (tail_.size() > 16384) tail_.erase(0, tail_.size() - 16384);
  vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
  return true;
}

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
  while (off < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + off, keys.size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
}

bool PtyTerminal::wait_for(const std::string& text, int at_row, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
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
      settle(std::chrono::milliseconds(50));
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
    out += look.ch.empty() ? std::string(" ") : to_utf8(look.ch[0]);
  }
  return out;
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
                                                  std::string* failure) {
  auto term = std::make_unique<PtyTerminal>(program_path("qvmain"), dir, std::move(env));
  struct Step {
    const char* key;
    const char* shows;
    int row;
  };
  const Step steps[] = {{" ", "CONTENTS", 3},
                        {" ", "DISCLAIMER", 3},
                        {" ", "IMM LATEST ENTRIES", 4},
                        {"M", "MAKE A SELECTION", 25}};
  term->settle(std::chrono::milliseconds(300));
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

fs::path program_path(const char* name) { return fs::path(QV_BINARY_DIR) / "bin" / name; }

fs::path fresh_sample_copy() {
  std::string pattern = (fs::temp_directory_path() / "quovant-e2e-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  fs::copy(fs::path(QV_SOURCE_DIR) / "sample", dir, fs::copy_options::recursive);
  return dir;
}

}  // namespace qv::e2e

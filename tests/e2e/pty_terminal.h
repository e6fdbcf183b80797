// A program of ours running in a pseudo-terminal, its output read by
// libvterm as a real terminal would show it: rows as text, cells' colours,
// keys typed in.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qv::e2e {

struct CellLook {
  std::u32string ch;
  int fg = -1;  // palette index, -1 for the default colour
  int bg = -1;
  bool bold = false;
};

// The cells that differ between two screens and the UTF-8 bytes they take:
// what a program that sends only what changed needs to send at least.
struct Change {
  std::size_t cells = 0;
  std::size_t bytes = 0;
};
Change change_between(const std::vector<CellLook>& before, const std::vector<CellLook>& after);

class PtyTerminal {
 public:
  // Starts `program` in `dir` with TERM and extra environment settings.
  PtyTerminal(const std::filesystem::path& program, const std::filesystem::path& dir,
              std::map<std::string, std::string> env = {}, int rows = 25, int cols = 80);
  ~PtyTerminal();

  void type(const std::string& keys);
  // Reads output until `text` shows on `row` (1-based; 0 for any row) or
  // the time runs out; returns whether it showed.
  bool wait_for(const std::string& text, int at_row = 0,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads output until the program has been quiet for `quiet`.
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  // Waits for the program to end; its exit status, or -1 on a time-out.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::string row(int r) const;  // UTF-8
  CellLook cell(int r, int c) const;
  std::vector<CellLook> cells() const;  // every cell, row by row
  std::string screen_text() const;
  std::size_t bytes_received() const { return received_; }
  // The first 64 KiB the program wrote, as bytes.
  const std::string& raw() const { return raw_; }
  // The last 16 KiB the program wrote, as bytes.
  const std::string& tail() const { return tail_; }
  pid_t pid() const { return child_; }
  // How text the shell prints next would look: its colours and boldness.
  CellLook next_text_look();
  // The terminal's modes as the program left them (or has them now).
  struct termios modes() const;
  void resize(int rows, int cols);
  // From now on the emulator behaves like a terminal without background
  // colour erase (tmux, screen): what an erase or a scroll clears takes the
  // default colours, not the current background. Call before reading output.
  void without_background_erase() { bce_ = false; }

 private:
  bool pump(std::chrono::milliseconds wait);
  void feed(const char* bytes, std::size_t n);
  void feed_erase(const std::string& sequence);

  int master_ = -1;
  pid_t child_ = -1;
  int exit_status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, cols_;
  std::size_t received_ = 0;
  std::string raw_;
  bool bce_ = true;
  std::string carry_;  // an escape sequence cut off at the end of a read
  std::string tail_;
};

// Where the build put the program `name`: bin/, or libexec/quovant/ for a
// help program.
std::filesystem::path program_path(const char* name);

// QVMAIN started in `dir` and taken through its start-up screens (a key after
// the batch file, the contents and the disclaimer, M at the latest entries)
// to the main menu. Null, with the screen in `failure`, if a screen did not come.
// `program` may name a copy of QVMAIN; `background_erase` false emulates a
// terminal without it (PtyTerminal::without_background_erase).
std::unique_ptr<PtyTerminal> start_qvmain_to_menu(const std::filesystem::path& dir,
                                                  std::map<std::string, std::string> env,
                                                  std::string* failure,
                                                  const std::filesystem::path& program = {},
                                                  bool background_erase = true);
// A fresh folder holding a copy of the shipped sample data.
std::filesystem::path fresh_sample_copy();

}  // namespace qv::e2e

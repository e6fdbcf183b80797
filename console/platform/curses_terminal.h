// The real terminal, through ncursesw: the 80 x 25 screen in the top-left
// corner (the margin in the border colour), colours mapped from the PC
// palette, code page 437 shown as Unicode, only changed cells sent. The
// terminal is taken and given back by its session (terminal_session.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "console/model/screen.h"
#include "console/model/terminal.h"
#include "console/platform/terminal_session.h"

namespace qv {

class CursesTerminal : public Terminal {
 public:
  CursesTerminal() = default;
  ~CursesTerminal() override;

  // Takes the terminal; false (with the one-line reason in `why`) when there
  // is none to take (see TerminalSession::start).
  bool start(std::string* why);
  // Gives the terminal back. `cleared`: the program ended on a cleared
  // screen, and the shell gets the terminal clean in its usual colours.
  // `keep_screen`: the program ended without clearing, and its last screen
  // stays readable on the terminal's normal screen. Neither: the shell's
  // screen comes back as it was (an interrupt, a crash).
  void stop(bool cleared, bool keep_screen = false);

  void present(const Screen& screen, int border) override;
  int get_key() override;
  void drop_typed_keys() override;
  void note(std::string_view text, bool at_once) override;
  void pause_ms(int ms) override;
  void suspend(const Screen& screen, int fg, int bg) override;
  void resume() override;

  // Set from the signal handlers: the user asked the program to stop.
  static void request_stop();
  // While a print command keeps the program waiting: shows that it is
  // printing; false once the user pressed Esc to stop the printout.
  bool printing();

 private:
  void paint(bool full);
  void paint_too_small();
  void update();
  int attr_for(int fg, int bg, short* pair);
  void put_cell(int y, int x, const Cell& cell);
  void paint_normal_screen(const Screen& screen);
  void set_colours_out(int fg, int bg);
  void on_resize();
  void cover_words();
  void clear_own_screen();
  bool note_due() const;
  void show_note();

  bool started_ = false;
  bool utf8_ = true;
  bool colour_ = true;
  bool sixteen_ = false;
  bool stale_ = false;  // a child program's output is on the terminal
  std::uint64_t stale_version_ = 0;
  bool need_full_ = true;
  bool too_small_ = false;
  bool normal_painted_ = false;  // the normal screen holds a screen of ours
  bool printing_shown_ = false;
  bool alternate_ = false;      // the terminal has a screen of its own for programs
  bool words_covered_ = false;  // a program's words wait under the too-small message
  bool words_lost_ = false;     // a program's words were painted over for good
  std::string note_;            // a line of ours over the screen presented (see note())
  bool note_at_once_ = false;
  std::uint64_t note_version_ = 0;
  Screen model_;  // the screen last handed to present()
  int border_ = 0;
  std::array<Cell, kRows * kCols> shown_{};
  std::map<std::pair<int, int>, short> pairs_;
  short next_pair_ = 1;
  std::deque<int> pending_keys_;
  void* input_ = nullptr;  // the window keys are read from (never drawn)
  TerminalSession session_;
};

}  // namespace qv

// What stands behind the console: a terminal that shows the screen model and
// delivers keys, a printer stream, and a launcher for other programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/model/screen.h"

namespace qv {

// A typed character that the PC character set does not have (a full-width
// digit, a letter of another script): a key of its own, never part of a
// number or a text.
inline constexpr int kForeignKey = 0x100;

// The keyboard and the display. Keys are single bytes as the console knows
// them: letters as typed, Enter 13, backspace 8, Escape 27; an arrow or
// function key arrives as two keys, 0 and then its scan code; a character
// outside the PC set is kForeignKey.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen model (only what changed since the last call).
  virtual void present(const Screen& screen, int border) = 0;
  // Blocks until a key is available and returns it.
  virtual int get_key() = 0;
  // Drops the keys typed ahead and still waiting, so that the next get_key
  // takes a key typed after what the terminal shows now.
  virtual void drop_typed_keys() = 0;
  // A line of the program's own on the bottom row, over what the terminal
  // shows now (a program's words included), for as long as the screen stays
  // as presented. `at_once`: shown now; otherwise it stands by and is shown
  // only if what the terminal shows is lost (painted over by a resize).
  virtual void note(std::string_view text, bool at_once) = 0;
  virtual void pause_ms(int ms) = 0;
  // Hands the terminal to a child program and takes it back afterwards.
  // After resume the terminal keeps what the child left on it until the
  // screen model next changes; then it is repainted whole.
  virtual void suspend(const Screen& screen, int fg, int bg) = 0;
  virtual void resume() = 0;
};

// The printer stream. A printout is the run of lines between two waits for
// the keyboard; each line is sent without its CR LF, which the stream adds.
class Printer {
 public:
  virtual ~Printer() = default;
  // Throws ConsoleError(PrinterNotReady) when the line cannot be taken.
  virtual void write_line(const std::string& line) = 0;
  // Ends the printout; throws ConsoleError(PrinterNotReady) if it failed.
  virtual void end_printout() = 0;
};

// Outcome of starting a program by name through the command interpreter:
// it ran and ended well; no program has that name; or it ran and failed (it
// ended with an error status, or could not be started), its own words about
// that left on the terminal. RanSilently: it ran and ended well but cannot
// have shown anything (a batch file without a command in it).
enum class LaunchResult { Ran, NotFound, Failed, RanSilently };

class Launcher {
 public:
  virtual ~Launcher() = default;
  // An empty command line starts the interactive shell. Throws
  // ConsoleError(InterpreterMissing) when no interpreter can be started.
  virtual LaunchResult run(const std::string& command_line, Terminal& terminal,
                           const Screen& screen, int fg, int bg) = 0;
};

}  // namespace qv

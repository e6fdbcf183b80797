// A full-screen program that draws at the terminal's own size (the chart),
// on a terminal session: its cells shown with only those that changed sent,
// its keys read as the console's key codes, and resizes followed at once.
// Nothing of the terminal library shows through.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "console/platform/terminal_session.h"

namespace qv {

// The terminal's eight colours, or its own.
enum class Ink : std::uint8_t { Own, Black, Red, Green, Yellow, Blue, Magenta, Cyan, White };

// How a cell is shown: its ink on the terminal's own background.
struct Look {
  Ink ink = Ink::Own;
  bool bold = false;
  bool dim = false;
  bool reverse = false;
};

struct TextCell {
  char32_t ch = U' ';
  Look look;
};

// What a wait at the terminal brought.
struct Typed {
  bool stop = false;      // the user or the system asked the program to end
  bool resized = false;   // the terminal has a new size: rows(), cols()
  std::vector<int> keys;  // the keys typed, oldest first, as the console's key codes
  bool also = false;      // the descriptor watched beside the keyboard is readable
};

class CellScreen {
 public:
  // On a session that holds the terminal: the cursor hidden, the colours
  // set up where the session shows them.
  explicit CellScreen(TerminalSession& session);
  ~CellScreen();

  int rows() const;
  int cols() const;
  // Shows `cells`, row by row, `width` of them a row, from the top-left
  // corner. Only what changed since the last call is sent; after a resize
  // the terminal is painted whole.
  void show(std::span<const TextCell> cells, int width);
  // Blocks until keys are typed, the terminal is resized or a stop is
  // asked for (the terminal gone away is a stop too). Every key typed so
  // far comes at once; an Escape with more behind it (a key the terminal's
  // description does not know, or Alt with a key) is no key.
  // `also`: a descriptor of the program's own to wake for as well (-1 for none).
  Typed wait(int also = -1);

 private:
  void follow_size();
  void read_keys(Typed* typed);
  struct Strings;
  bool send_changes(std::span<const TextCell> cells, int width);

  bool colour_;
  bool repaint_ = false;
  std::unique_ptr<Strings> strings_;  // null: the library sends every change
  bool sent_own_ = false;             // the screen was written past the library
  std::vector<TextCell> shown_;       // what the terminal shows, as last sent
  int shown_width_ = 0;
};

}  // namespace qv

// The 80 x 25 character screen: cells of a code page 437 character with a
// foreground (0-15) and background (0-7) colour, and the cursor with its
// pending wrap at column 80 and its scroll from row 25.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }  // 1-based
  Cell& at(int row, int col) { return cells_[index(row, col)]; }

  // Cursor, 1-based. A pending wrap means the last character went into column
  // 80 and the next one goes to column 1 of the next row.
  int row() const { return row_; }
  int col() const { return col_; }
  bool wrap_pending() const { return pending_; }
  // Columns already used in the current row (0 at column 1, 80 when pending).
  int used() const { return pending_ ? kCols : col_ - 1; }

  void clear(std::uint8_t fg, std::uint8_t bg);
  void locate(int row, int col);
  // Prints one character at the cursor in the given colours and advances.
  void put(std::uint8_t ch, std::uint8_t fg, std::uint8_t bg);
  // Column 1 of the next row, scrolling from row 25; the new row keeps the
  // colours of the blanks the scroll brings in.
  void newline(std::uint8_t fg, std::uint8_t bg);
  // Removes the character before the cursor on the current row (line editing).
  void erase_back(std::uint8_t fg, std::uint8_t bg);

  // The characters of one row as text (code page 437 bytes), for tests.
  std::string row_text(int row) const;
  // The same, with blanks at the end removed.
  std::string row_trimmed(int row) const;

  // Bumped on every change, so a backend can tell whether to repaint.
  std::uint64_t version() const { return version_; }

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void scroll(std::uint8_t fg, std::uint8_t bg);

  std::array<Cell, kRows * kCols> cells_;
  int row_ = 1;
  int col_ = 1;
  bool pending_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace qv

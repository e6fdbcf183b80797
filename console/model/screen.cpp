// The character screen model: printing at the cursor, the pending wrap at
// column 80 and the scroll from row 25.
#include "console/model/screen.h"

#include <algorithm>

namespace qv {

Screen::Screen() { clear(7, 0); }

void Screen::clear(std::uint8_t fg, std::uint8_t bg) {
  cells_.fill(Cell{' ', fg, bg});
  row_ = 1;
  col_ = 1;
  pending_ = false;
  ++version_;
}

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  pending_ = false;
  ++version_;
}

void Screen::put(std::uint8_t ch, std::uint8_t fg, std::uint8_t bg) {
  if (pending_) newline(fg, bg);
  at(row_, col_) = Cell{ch, fg, bg};
  if (col_ == kCols) {
    pending_ = true;
  } else {
    ++col_;
  }
  ++version_;
}

void Screen::newline(std::uint8_t fg, std::uint8_t bg) {
  pending_ = false;
  col_ = 1;
  if (row_ == kRows) {
    scroll(fg, bg);
  } else {
    ++row_;
  }
  ++version_;
}

void Screen::erase_back(std::uint8_t fg, std::uint8_t bg) {
  if (pending_) {
    pending_ = false;
  } else if (col_ > 1) {
    --col_;
  } else if (row_ > 1) {
    --row_;  // the typed line had wrapped: back to the end of the row above
    col_ = kCols;
  } else {
    return;
  }
  at(row_, col_) = Cell{' ', fg, bg};
  ++version_;
}

void Screen::scroll(std::uint8_t fg, std::uint8_t bg) {
  std::move(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', fg, bg});
}

std::string Screen::row_text(int row) const {
  std::string s(kCols, ' ');
  for (int c = 1; c <= kCols; ++c) s[c - 1] = static_cast<char>(at(row, c).ch);
  return s;
}

std::string Screen::row_trimmed(int row) const {
  std::string s = row_text(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace qv

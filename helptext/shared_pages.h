// The two help pages that stand both in the help guide and in a one-page help
// program of their own: the P and S page (the profit calculator's help) and
// the R.S.I. page. One copy of each text, at its rows and columns, so that the
// guide and the one-page programs can never drift apart.
#pragma once

#include <span>

namespace qv {

// One fixed text of a page: printed after a locate to (row, col).
struct PageLine {
  int row;
  int col;
  const char* text;
};

// Title of the P and S page, row 2.
inline constexpr PageLine kProfitHelpTitle{2, 36, "P AND S"};
// The P and S page text: three blanks at row 8, then six lines at column 3,
// rows 9 to 14, none longer than 76 characters.
extern const std::span<const PageLine> kProfitHelpLines;

// Title of the R.S.I. page, row 2.
inline constexpr PageLine kRsiHelpTitle{2, 37, "R.S.I."};
// The R.S.I. page text: five lines at column 3, rows 8 to 12, none longer
// than 75 characters.
extern const std::span<const PageLine> kRsiHelpLines;

}  // namespace qv

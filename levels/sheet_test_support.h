// For the level sheet tests: the rows a sheet is expected to show, built
// from its texts and positions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/testing/test_support.h"

namespace qv::test {

using Figures = std::array<const char*, 9>;  // "futures      cash", R4 first

// The label of level line i (R4 first) on the screen or on paper.
inline const char* level_label(int i, bool printer) {
  if (i < 4) return "RESISTANCE..........";
  if (i == 4) return printer ? "PIVOT..............." : "DAILY PIVOT.........";
  return "SUPPORT.............";
}

// The nine level lines of the screen sheet.
inline std::vector<std::string> screen_levels(const Figures& figures) {
  std::vector<std::string> rows;
  for (int i = 0; i < 9; ++i) {
    rows.push_back(blanks(21) + level_label(i, false) + figures[static_cast<std::size_t>(i)]);
  }
  return rows;
}

// The sheet's trimmed rows from the top: `heading` (the rows above the level
// lines), the nine level lines with their blank rows, and the copy question.
inline std::vector<std::string> sheet_rows(std::vector<std::string> heading, const Figures& f) {
  const std::vector<std::string> levels = screen_levels(f);
  std::vector<std::string> rows = std::move(heading);
  rows.insert(rows.end(), levels.begin(), levels.begin() + 4);
  rows.push_back("");
  rows.push_back(levels[4]);
  rows.push_back("");
  rows.insert(rows.end(), levels.begin() + 5, levels.end());
  rows.insert(rows.end(), {"", "", blanks(27) + "DO YOU WANT A COPY OF THIS?",
                           blanks(20) + "IF SO, PRESS....<P> IF NOT, PRESS....<M>"});
  return rows;
}

}  // namespace qv::test

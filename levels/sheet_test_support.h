// For the level sheet tests: the level lines a sheet is expected to show,
// built from its labels and figures (the whole sheets are golden screens).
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

}  // namespace qv::test

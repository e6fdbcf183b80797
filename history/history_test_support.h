// The menu screens of the data history as the tests expect them.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/cp437.h"
#include "console/test_support.h"

namespace qv::test {

// A menu under the title "DATA HISTORY" and its rule: its lines one per row
// from `first_row` at column `col`, then the prompt with its "? ".
inline FramedScreen history_menu(int first_row, int col, std::initializer_list<const char*> lines,
                                 int prompt_row, int prompt_col, std::string_view prompt) {
  FramedScreen s;
  s.put(4, 35, "DATA HISTORY").put(5, 35, cp437::repeat(cp437::kHLine, 12));
  int row = first_row;
  for (const char* line : lines) s.put(row++, col, line);
  s.put(prompt_row, prompt_col, std::string(prompt) + "? ");
  return s;
}

}  // namespace qv::test

// The menu screens and printouts of the data history as the tests expect them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/test_support.h"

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

// The closing line of the history printouts.
inline const std::string kHistoryBanner = "         ******* QUOVANT CURRENCY TRADER *******";

// The history printout of D MARK, whose contract file holds .685 and .571:
// its heading, the contract lines, the column heading, `days` and the banner.
inline std::vector<std::string> dmark_history_printout(const std::vector<std::string>& days) {
  std::vector<std::string> lines = {"",
                                    "D MARK",
                                    "",
                                    "CONTRACT HIGH .685 ",
                                    "CONTRACT LOW .571 ",
                                    "",
                                    "DATE            OPEN    HIGH    LOW   SETTLE  VOL. OP/INT."};
  lines.insert(lines.end(), days.begin(), days.end());
  lines.push_back("");
  lines.push_back(kHistoryBanner);
  return lines;
}

}  // namespace qv::test

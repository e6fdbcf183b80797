// The currencies of the daily support and resistance menu: menu line, daily
// file, whether the prices are kept in points, the sheet's headings and the
// way a level is turned into cash terms.
#pragma once

#include <span>

#include "levels/pivot_levels.h"

namespace qv {

struct LevelCurrency {
  int number;                   // 1 to 6, the menu number
  const char* menu_line;        // "D MARK.............  1.)"
  const char* daily_file;       // "DM.ASC"
  bool scaled;                  // prices greater than 2 are points (STERLING never is)
  int screen_blanks;            // blanks in front of the screen heading
  const char* screen_heading;   // "D MARK"
  int printer_blanks;           // blanks in front of the printer heading
  const char* printer_heading;  // "SWISS'" for the Swiss franc
  CashForm cash;
};

// All six in menu order.
std::span<const LevelCurrency> level_currencies();

}  // namespace qv

// The six currency futures and their data files. The number is the
// currency's menu number on every menu of the system.
#pragma once

#include <optional>
#include <span>

namespace qv {

// The relative strength index screens: the menu line, the labels of the two
// averages, the blanks in front of the currency's name on the results and on
// yesterday's display (printed as `name`), and the blank lines in front of
// the results.
struct RsiTexts {
  const char* menu_line;   // "D MARK........... 1.)"
  const char* up_label;    // "D MARK-UP AVERAGE......."
  const char* down_label;  // "D MARK-DOWN AVERAGE....."
  int result_blanks;       // in front of the name on the results
  int yesterday_blanks;    // in front of the name on yesterday's display
  int result_blank_lines;  // before the two averages: 3 for D MARK, 7 for the others
};

// The moving averages screens: the menu line and the kind menu's heading with
// the blank lines in front of it.
struct MovingAverageTexts {
  const char* menu_line;   // "D MARK......... 1.)"
  int heading_blank_lines;  // 2 for D MARK, 0 for the others
  int heading_blanks;
  const char* heading;  // "SWISS FRANK"
};

struct Currency {
  int number;                 // 1 to 6
  const char* menu_label;     // main menu: "AUSSIE DOLLAR"
  const char* name;           // entry screen and printout: "AUSSIE"
  const char* check_label;    // check screen: "COMMODITY... AUSSIE"
  const char* daily_file;     // "AD.ASC"
  const char* contract_file;  // "CHA.ASC"
  const char* rsi_averages_file;   // the smoothed up and down averages: "ARSI.ASC"
  const char* rsi_yesterday_file;  // yesterday's relative strength index: "ARSI1.ASC"
  RsiTexts rsi;
  MovingAverageTexts moving_average;
};

// All six in menu order.
std::span<const Currency> currencies();
// The currency whose number equals `choice` exactly, if any (2.5 is none).
const Currency* currency_for_choice(float choice);
// By number 1 to 6 (precondition).
const Currency& currency(int number);

}  // namespace qv

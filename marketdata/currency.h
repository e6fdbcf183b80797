// The six currency futures and their data files. The number is the
// currency's menu number on every menu of the system.
#pragma once

#include <optional>
#include <span>

namespace qv {

struct Currency {
  int number;                 // 1 to 6
  const char* menu_label;     // main menu: "AUSSIE DOLLAR"
  const char* name;           // entry screen and printout: "AUSSIE"
  const char* check_label;    // check screen: "COMMODITY... AUSSIE"
  const char* daily_file;     // "AD.ASC"
  const char* contract_file;  // "CHA.ASC"
  const char* fib_menu_line;  // Fibonacci menu: "AUSSIE DOLLAR........ 6.)"
  int fib_long_term_blanks;   // blanks in front of the long-term Fibonacci heading
};

// All six in menu order.
std::span<const Currency> currencies();
// The currency whose number equals `choice` exactly, if any (2.5 is none).
const Currency* currency_for_choice(float choice);
// By number 1 to 6 (precondition).
const Currency& currency(int number);

}  // namespace qv

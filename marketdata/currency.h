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
  // Data history: the heading of the framed single-quotes screen ("DMARK"),
  // the top-left heading of its unframed screen (none for D MARK and
  // STERLING, always framed), and the heading of the history printout.
  const char* history_heading;
  const char* history_long_heading;
  const char* history_print_heading;
  // The correction's temporary file, exactly so ("SW2.ASC" for SF.ASC,
  // "JY2.asc" in lower case after the point).
  const char* correction_file;
};

// All six in menu order.
std::span<const Currency> currencies();
// The currency whose number equals `choice` exactly, if any (2.5 is none).
const Currency* currency_for_choice(float choice);
// By number 1 to 6 (precondition).
const Currency& currency(int number);

}  // namespace qv

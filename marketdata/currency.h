// The currency table: the six currency futures with every fact a screen
// needs about one of them, its number, its names as each screen shows them,
// its files and the way its prices are turned into other terms. The number
// is the currency's menu number on every menu of the system.
//
// A screen that needs a new fact about the currencies adds a column here
// (a member, or a small struct of its texts) and fills it in all six rows of
// currency.cpp; it never keeps a table of its own.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// How a futures level X becomes a cash quotation after the forward
// adjustment F: units per dollar 1 / (X - F) for the currencies quoted that
// way, dollars per unit X + F for STERLING and the AUSSIE dollar.
enum class CashForm { Reciprocal, Additive };

// The entry screen of the contract highs and lows: both prompts and the
// blanks in front of each text.
struct ContractEntryTexts {
  const char* menu_line;    // "D MARK........ 1.)"
  int prompt_blanks;        // in front of both prompts
  const char* high_prompt;  // "ENTER CONTRACT HIGH FOR D MARK"
  const char* low_prompt;   // "ENTER CONTRACT LOW  FOR D MARK"
  int question_blanks;      // "DO YOUR ENTRIES LOOK CORRECT?"
  int enter_blanks;         // "IF SO, PRESS <ENTER>"
  int number_blanks;        // "IF NOT, PRESS <ANY NUMBER 1-9>"
};

// The daily support and resistance menu and sheet.
struct LevelTexts {
  const char* menu_line;        // "D MARK.............  1.)"
  bool in_points;               // prices greater than 2 are points (STERLING never is)
  int screen_blanks;            // blanks in front of the screen heading
  const char* screen_heading;   // "D MARK"
  int printer_blanks;           // blanks in front of the printer heading
  const char* printer_heading;  // "SWISS'" for the Swiss franc
};

// The table of every currency's latest entry.
struct LatestEntryColumn {
  int column;                // 0 to 5 from the left: MARK SWISS YEN CANADA AUSSIE STERLING
  bool copy_volume_in_tens;  // the printed copy shows the volume in tens once more
};

// The Fibonacci menu and sheets; the sheets' headings are the currency's
// name (two blanks in front on the daily sheet, none on paper).
struct FibonacciTexts {
  const char* menu_line;  // "AUSSIE DOLLAR........ 6.)"
  int long_term_blanks;   // blanks in front of the long-term sheet's heading: 13
};

// The relative strength index screens: the menu line, the labels of the two
// averages, the blanks in front of the currency's name (printed as `name`)
// on the results and on yesterday's display, and the blank lines in front of
// the results.
struct RsiTexts {
  const char* menu_line;   // "D MARK........... 1.)"
  const char* up_label;    // "D MARK-UP AVERAGE......."
  const char* down_label;  // "D MARK-DOWN AVERAGE....."
  int result_blanks;       // 38
  int yesterday_blanks;    // 35
  int result_blank_lines;  // 3 for D MARK, 7 for the others
};

// The moving averages screens: the menu line and the kind menu's heading
// with the blank lines in front of it.
struct MovingAverageTexts {
  const char* menu_line;    // "D MARK......... 1.)"
  int heading_blank_lines;  // 2 for D MARK, 0 for the others
  int heading_blanks;       // 34
  const char* heading;      // "SWISS FRANK"
};

// The data history's single-quotes screen and printout.
struct HistoryTexts {
  const char* menu_line;      // "D MARK.................................1.)"
  const char* heading;        // framed screen, row 3: "DMARK"
  const char* long_heading;   // top left of the unframed screen: "SWISS FRANK"; none
                              // for D MARK and STERLING, whose screen is always framed
  const char* print_heading;  // the history printout: "CANADA " (a blank behind)
};

// The data correction's menu line, the heading of its main form, and
// whether the currency is corrected on a form of its own (STERLING) instead.
struct CorrectionTexts {
  const char* menu_line;  // "AUSSIE DOLLAR................... 6.)"
  const char* heading;    // row 3 of the main form: "AUSSIE"; none for STERLING
  bool own_form;          // STERLING's form, with no heading
};

struct Currency {
  int number;                      // 1 to 6
  const char* main_menu_line;      // "AUSSIE DOLLAR.............................6.)"
  const char* name;                // entry screen and printout: "AUSSIE"
  const char* check_label;         // check screen: "COMMODITY... AUSSIE"
  const char* daily_file;          // "AD.ASC"
  const char* contract_file;       // "CHA.ASC"
  const char* correction_file;     // the data correction's temporary copy: "AD2.ASC"
  const char* rsi_averages_file;   // the smoothed up and down averages: "ARSI.ASC"
  const char* rsi_yesterday_file;  // yesterday's relative strength index: "ARSI1.ASC"
  CashForm cash;
  ContractEntryTexts contract_entry;
  LevelTexts levels;
  LatestEntryColumn latest;
  FibonacciTexts fibonacci;
  RsiTexts rsi;
  MovingAverageTexts moving_average;
  HistoryTexts history;
  CorrectionTexts correction;
};

// How many currencies there are: six rows in the table, six lines on a menu.
inline constexpr std::size_t kCurrencyCount = 6;

// All six in menu order.
std::span<const Currency> currencies();
// The currency whose number equals `choice` exactly, if any (2.5 is none).
const Currency* currency_for_choice(float choice);
// By number 1 to 6 (precondition).
const Currency& currency(int number);
// The currency a command line names: its daily file's name (with or without
// ".ASC") or its name, in any letter case, blanks not counting, so that
// "D MARK", "DMARK", "dm" and "DM.ASC" are one currency; none for others.
const Currency* currency_named(std::string_view text);
// The names a command line may give, for a message: "D MARK, SWISS, YEN,
// CANADA, STERLING, AUSSIE, or DM.ASC ... AD.ASC".
std::string currency_names();

// Each currency's line of one menu, in menu order, as `line_of` takes it
// from the currency's row: currency_lines([](const Currency& c) { return
// c.rsi.menu_line; }), for print_rows.
template <class LineOf>
std::array<const char*, kCurrencyCount> currency_lines(LineOf line_of) {
  std::array<const char*, kCurrencyCount> lines{};
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = line_of(currencies()[i]);
  return lines;
}

// The currency lines of a menu whose lines are all of one form: the name
// (`name`), dots, and the number, "D MARK........ 1.)" for a width of 18. A
// new menu takes these instead of a column of its own. The texts last for the
// whole run of the program.
std::span<const char* const> dotted_currency_lines(int width);

}  // namespace qv

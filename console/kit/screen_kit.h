// The screen kit every screen and program builds on, beside the frame
// (console/kit/frame.h), the failure message (console/kit/message.h) and the
// named colour roles (console/kit/colors.h): the DOS shell step, running an outside or help program
// by name, rows of text, a menu as a table of its rows drawn from its layout, and a key read among
// the offered ones.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/kit/colors.h"

namespace qv {
class Console;

// The interactive command interpreter visit: clear, the shell colours,
// clear, the shell until the user types EXIT. An interpreter that cannot be
// started is reported on a screen in the screen colours, with a key to go
// on. The caller draws its own screen again afterwards.
void dos_shell_action(Console& con);

// Clears the screen and runs the outside program `name` (a command line of
// its file name alone, e.g. "Support.EXE"), waiting until it ends. A program
// that cannot be started is reported in the current colours, with a key to
// go on. The caller draws its own screen again afterwards.
void run_outside_program(Console& con, std::string_view name);
// What a program that cannot be started does to the screen that starts it.
enum class StartFailure {
  Shown,        // its message and a key, and the screen goes on
  EndsProgram,  // the ConsoleError goes on: the program ends with its reason
};
// The same over the screen as it stands, for the menus whose help program
// starts on the uncleared menu (Fibonacci, spot converter, RSI, moving
// averages) and for a start screen whose help program must start or end it.
void run_outside_program_over_screen(Console& con, std::string_view name,
                                     StartFailure on_failure = StartFailure::Shown);

// `blanks` blanks and then `text`: a row that starts further right, built
// for print_text, print_line or a prompt.
std::string indented(int blanks, std::string_view text);

// `count` empty lines on the screen from where the cursor stands (rows of
// blanks between the texts of a screen built line by line).
void blank_lines(Console& con, int count);

// Each text at column `col`, one row after another from `row` on (a menu's
// choices); returns the row after the last.
int print_rows(Console& con, int row, int col, std::span<const char* const> texts);
inline int print_rows(Console& con, int row, int col, std::initializer_list<const char*> texts) {
  return print_rows(con, row, col, std::span<const char* const>(texts.begin(), texts.size()));
}

// A text at its row and column.
struct PlacedText {
  int row;
  int col;
  std::string_view text;
};

// How a menu screen starts: clear, white on blue, clear and the whole-screen
// frame (open_menu_screen), or only clear and frame in the colours in force
// (the data correction's menu).
enum class MenuOpening { MenuScreen, Framed };

// A menu as data: its title (with a rule of character 196 under it unless
// `ruled` is false), its column of choices (the labels of its rows, currency
// lines included), texts of its own, and the prompt the choice is typed
// behind.
struct MenuLayout {
  MenuOpening opening = MenuOpening::MenuScreen;
  PlacedText title = {};
  bool ruled = true;
  int first_row = 0;  // the column of choices: its first row and its column
  int col = 0;
  std::span<const char* const> choices = {};  // menu_labels(kMenuRows)
  std::span<const PlacedText> notes = {};     // "HELP AVAILABLE IN HELP GUIDE"
  PlacedText prompt = {};                     // "MAKE A SELECTION.......<ENTER>"
};

// Draws the menu (its opening, title, the choices one row after another, its
// notes) and reads the number typed behind its prompt.
float read_menu_choice(Console& con, const MenuLayout& menu);

// ---- A menu as one table of its rows ----
//
// Each row of a menu's column is the number typed for it, its label as the
// menu shows it and the flow it leads to, in one constexpr array:
//
//   constexpr MenuRow<MenuStep<SharedRecords>> kMenuRows[] = {
//       {1, "D MARK.............  1.)", daily_sheet},
//       ...
//       dos_shell_row<SharedRecords>(8, "DOS SHELL..........  8.)"),
//       help_row<SharedRecords, kHelpProgram>(9, "HELP...............  9.)"),
//       main_menu_row<SharedRecords>(10, "MAIN MENU.......... 10.)"),
//   };
//   static_assert(labels_show_their_numbers(kMenuRows));
//
// The menu is drawn from menu_labels(kMenuRows) and dispatched by
// row_for_choice, so a choice's number has one home, its row, checked
// against its label when the program is built.

// The number of a row that is a line of text between the choices (a blank
// line, "FORMULAS"), not a choice.
inline constexpr int kTextLine = -1;

template <class Flow>
struct MenuRow {
  int number;         // what the trader types; 0 is Enter alone ("<ENTER>")
  const char* label;  // "MAIN MENU.......... 10.)"
  Flow flow = nullptr;
};

// The number a label shows: its last digits ("MAIN MENU.......... 10.)" 10,
// "... <1> " 1), or kTextLine for a label without digits.
constexpr int shown_number(std::string_view label) {
  const std::size_t last = label.find_last_of("0123456789");
  if (last == std::string_view::npos) return kTextLine;
  std::size_t first = last;
  while (first > 0 && label[first - 1] >= '0' && label[first - 1] <= '9') --first;
  int number = 0;
  for (std::size_t i = first; i <= last; ++i) number = number * 10 + (label[i] - '0');
  return number;
}

// True when every choice's label shows its row's number (a choice of Enter
// alone, 0, shows none), no line of text shows a number or has a flow, and
// no two choices share a number: for a static_assert beside the table.
template <class Flow, std::size_t N>
constexpr bool labels_show_their_numbers(const MenuRow<Flow> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const MenuRow<Flow>& row = rows[i];
    const int shown = shown_number(row.label);
    if (row.number == kTextLine) {
      if (shown != kTextLine || row.flow) return false;
      continue;
    }
    if (shown != (row.number == 0 ? kTextLine : row.number)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[j].number == row.number) return false;
    }
  }
  return true;
}

// The labels of the rows in their order, for MenuLayout::choices.
template <class Flow, std::size_t N>
constexpr std::array<const char*, N> menu_labels(const MenuRow<Flow> (&rows)[N]) {
  std::array<const char*, N> labels{};
  for (std::size_t i = 0; i < N; ++i) labels[i] = rows[i].label;
  return labels;
}

// The highest number a choice of the rows has.
template <class Flow, std::size_t N>
constexpr int last_choice(const MenuRow<Flow> (&rows)[N]) {
  int last = 0;
  for (const MenuRow<Flow>& row : rows) last = row.number > last ? row.number : last;
  return last;
}

// The choice whose number `choice` equals exactly (2.5 is none), if any.
template <class Row>
const Row* row_for_choice(std::span<const Row> rows, float choice) {
  for (const Row& row : rows) {
    if (row.number != kTextLine && choice == static_cast<float>(row.number)) return &row;
  }
  return nullptr;
}
template <class Flow, std::size_t N>
const MenuRow<Flow>* row_for_choice(const MenuRow<Flow> (&rows)[N], float choice) {
  return row_for_choice(std::span<const MenuRow<Flow>>(rows), choice);
}

// What a menu does after the flow of a choice: shows itself again, or is
// left for the screen that called it.
enum class AfterChoice { MenuAgain, Leave };

// The flow of a sub-menu's choice: the console, what the menu works on, and
// the number chosen (a currency's number for its row).
template <class Context>
using MenuStep = AfterChoice (*)(Console& con, Context& context, int choice);

// What a menu works on when its flows need nothing but the console.
struct NoContext {};

// The rows the sub-menus share, each with its own label (their dots differ
// from menu to menu): the DOS shell, the menu's help program (on a cleared
// screen, or over the menu as it stands) and the way back to the main menu.
template <class Context>
AfterChoice dos_shell_step(Console& con, Context&, int) {
  dos_shell_action(con);
  return AfterChoice::MenuAgain;
}
template <class Context, const char* program>
AfterChoice help_step(Console& con, Context&, int) {
  run_outside_program(con, program);
  return AfterChoice::MenuAgain;
}
template <class Context, const char* program>
AfterChoice help_over_menu_step(Console& con, Context&, int) {
  run_outside_program_over_screen(con, program);
  return AfterChoice::MenuAgain;
}
template <class Context>
AfterChoice main_menu_step(Console&, Context&, int) {
  return AfterChoice::Leave;
}

template <class Context>
constexpr MenuRow<MenuStep<Context>> dos_shell_row(int number, const char* label) {
  return {number, label, dos_shell_step<Context>};
}
template <class Context, const char* program>
constexpr MenuRow<MenuStep<Context>> help_row(int number, const char* label) {
  return {number, label, help_step<Context, program>};
}
template <class Context, const char* program>
constexpr MenuRow<MenuStep<Context>> help_over_menu_row(int number, const char* label) {
  return {number, label, help_over_menu_step<Context, program>};
}
template <class Context>
constexpr MenuRow<MenuStep<Context>> main_menu_row(int number, const char* label) {
  return {number, label, main_menu_step<Context>};
}

// A sub-menu's loop: draws the menu, reads a choice and runs its row's flow,
// until a flow leaves the menu. A number no row has shows the menu again.
template <class Context, std::size_t N>
void run_menu(Console& con, const MenuLayout& menu, const MenuRow<MenuStep<Context>> (&rows)[N],
              Context& context) {
  for (;;) {
    const auto* row = row_for_choice(rows, read_menu_choice(con, menu));
    if (row && row->flow(con, context, row->number) == AfterChoice::Leave) return;
  }
}

// Reads keys until one of `offered` comes (letters as read_key gives them,
// upper-cased) and returns it. After any other key `again` runs, when given:
// it draws the question, or only its choice line, once more.
int read_offered_key(Console& con, std::string_view offered,
                     const std::function<void()>& again = {});

}  // namespace qv

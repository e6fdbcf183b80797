// The screen kit every screen and program builds on, beside the frame
// (console/kit/frame.h) and the failure message (console/kit/message.h): the named
// colour roles, the DOS shell step, running an outside or help program by
// name, rows of text, a menu drawn from its layout, and a key read among the
// offered ones.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qv {
class Console;

// A foreground, background and border colour set together.
struct ColorRole {
  int fg;
  int bg;
  int border;
};

// Bright white on blue: every menu and screen.
inline constexpr ColorRole kScreenColors{15, 1, 0};
// Bright white on black: the screen the DOS shell runs on, and the cleared
// screen QVPNL ends on when the user wants no more calculations.
inline constexpr ColorRole kShellColors{15, 0, 0};
// White on black: what the main program leaves behind when it ends.
inline constexpr ColorRole kLeavingColors{7, 0, 0};

void use_colors(Console& con, const ColorRole& role);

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
// `ruled` is false), its column of choices (the currency lines handed to
// read_menu_choice, then `choices`), texts of its own, and the prompt the
// choice is typed behind.
struct MenuLayout {
  MenuOpening opening = MenuOpening::MenuScreen;
  PlacedText title = {};
  bool ruled = true;
  int first_row = 0;  // the column of choices: its first row and its column
  int col = 0;
  std::span<const char* const> choices = {};  // below the currency lines
  std::span<const PlacedText> notes = {};     // "HELP AVAILABLE IN HELP GUIDE"
  PlacedText prompt = {};                     // "MAKE A SELECTION.......<ENTER>"
};

// Draws the menu: its opening, title, the currency lines and choices one row
// after another, its notes; the prompt is left to read_menu_choice.
void draw_menu(Console& con, const MenuLayout& menu,
               std::span<const char* const> currency_lines = {});

// Draws the menu and reads the number typed behind its prompt.
float read_menu_choice(Console& con, const MenuLayout& menu,
                       std::span<const char* const> currency_lines = {});

// Reads keys until one of `offered` comes (letters as read_key gives them,
// upper-cased) and returns it. After any other key `again` runs, when given:
// it draws the question, or only its choice line, once more.
int read_offered_key(Console& con, std::string_view offered,
                     const std::function<void()>& again = {});

}  // namespace qv

// The screen kit: colour roles, the DOS shell, outside programs, rows, menus
// and offered keys.
#include "console/kit/screen_kit.h"

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/model/console.h"
#include "console/records/failure.h"

namespace qv {

// Draws menus, reads their answers and starts other programs, keeping no state besides the
// console's. A start that fails arrives as a ConsoleError and becomes a message and a key, unless
// the caller asks for it to go on. A menu is drawn whole before its number is read, and that
// number is returned unchecked for the caller to match.
void dos_shell_action(Console& con) {
  con.clear_screen();
  use_colors(con, kShellColors);
  con.clear_screen();
  try {
    con.run_command("");
  } catch (const ConsoleError& err) {
    // The shell colours are still in force here, and show_failure draws in the current ones.
    use_colors(con, kScreenColors);
    show_failure(con, err);
  }
}

void run_outside_program(Console& con, std::string_view name) {
  con.clear_screen();
  run_outside_program_over_screen(con, name);
}

void run_outside_program_over_screen(Console& con, std::string_view name, StartFailure on_failure) {
  try {
    con.run_command(name);
  } catch (const ConsoleError& err) {
    // Rethrown before anything is drawn, so the caller's screen stays as it was.
    if (on_failure == StartFailure::EndsProgram) throw;
    show_failure(con, err);
  }
}

void blank_lines(Console& con, int count) {
  for (int i = 0; i < count; ++i) con.print_text("");
}

int print_rows(Console& con, int row, int col, std::span<const char* const> texts) {
  for (const char* text : texts) {
    con.locate(row++, col);
    con.print_text(text);
  }
  // Four choices from row 5 fill rows 5 to 8 and give 9; no texts give the row passed in.
  return row;
}

namespace {

void draw_menu(Console& con, const MenuLayout& menu) {
  if (menu.opening == MenuOpening::MenuScreen) {
    open_menu_screen(con);
  } else {
    con.clear_screen();
    draw_full_frame(con);
  }
  if (menu.ruled) {
    print_underlined(con, menu.title.row, menu.title.col, menu.title.text);
  } else {
    con.locate(menu.title.row, menu.title.col);
    con.print_text(menu.title.text);
  }
  print_rows(con, menu.first_row, menu.col, menu.choices);
  for (const PlacedText& note : menu.notes) {
    con.locate(note.row, note.col);
    con.print_text(note.text);
  }
}

}  // namespace

float read_menu_choice(Console& con, const MenuLayout& menu) {
  draw_menu(con, menu);
  con.locate(menu.prompt.row, menu.prompt.col);
  return con.read_number(menu.prompt.text);
}

int read_offered_key(Console& con, std::string_view offered, const std::function<void()>& again) {
  for (;;) {
    const int key = con.read_key();
    // As the screens always did, the scan code behind a 0 counts as the
    // letter of its code (the up arrow's 72 as H).
    if (key > 0 && key < 256 && offered.find(static_cast<char>(key)) != std::string_view::npos) {
      return key;
    }
    if (again) again();
  }
}

std::string indented(int blanks, std::string_view text) {
  // A negative count is taken as 0, since converted to size_t it would ask for an enormous string.
  std::string row(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ');
  row += text;
  return row;
}

}  // namespace qv

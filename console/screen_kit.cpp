// The screen kit: colour roles, the DOS shell, outside programs, indented rows.
#include "console/screen_kit.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/message.h"

namespace qv {

void use_colors(Console& con, const ColorRole& role) {
  con.set_colors(role.fg, role.bg, role.border);
}

void dos_shell_action(Console& con) {
  con.clear_screen();
  use_colors(con, kShellColors);
  con.clear_screen();
  try {
    con.run_command("");
  } catch (const ConsoleError& err) {
    // The shell's colours are still set when the start fails, so the screen's own are put back
    // before the message is drawn. After a shell that ran, they stay and the caller sets its own.
    use_colors(con, kScreenColors);
    show_failure(con, err);
  }
}

void run_outside_program(Console& con, std::string_view name) {
  con.clear_screen();
  run_outside_program_over_screen(con, name);
}

void run_outside_program_over_screen(Console& con, std::string_view name) {
  try {
    con.run_command(name);
  } catch (const ConsoleError& err) {
    show_failure(con, err);
  }
}

void blank_lines(Console& con, int count) {
  for (int i = 0; i < count; ++i) con.print_text("");
}

// Returns the row below the last text: three texts from row 5 fill 5 to 7 and give 8. Without
// texts, `row` comes back unchanged.
int print_rows(Console& con, int row, int col, std::span<const char* const> texts) {
  for (const char* text : texts) {
    con.locate(row++, col);
    con.print_text(text);
  }
  return row;
}

std::string indented(int blanks, std::string_view text) {
  // A negative count would turn into a huge size in the cast, so it counts as 0.
  std::string row(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ');
  row += text;
  return row;
}

}  // namespace qv

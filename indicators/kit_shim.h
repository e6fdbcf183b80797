// Stand-ins for the shared screen kit until it lands: the same names and
// behaviour, so the indicator screens need no change when it does.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "console/message.h"
#include "main/main_menu.h"

namespace qv {

struct ColorRole {
  int fg;
  int bg;
  int border;
};
inline constexpr ColorRole kScreenColors{15, 1, 0};
inline void use_colors(Console& con, const ColorRole& role) {
  con.set_colors(role.fg, role.bg, role.border);
}

inline void run_outside_program(Console& con, std::string_view name) {
  con.clear_screen();
  try {
    con.run_command(name);
  } catch (const ConsoleError& err) {
    show_failure(con, err);
  }
}

inline std::string indented(int blanks, std::string_view text) {
  return std::string(static_cast<std::size_t>(blanks), ' ') + std::string(text);
}

}  // namespace qv

// The one-line failure message a screen shows when a file, the printer or a
// program cannot be used: framed, in the current colours, then a key.
#pragma once

#include <string_view>

namespace qv {
class Console;
class ConsoleError;

// Clears the screen, draws the frame, shows `line` centred on row 12 and
// "PRESS ANY KEY" under it, and waits for a key typed after it showed.
void show_message(Console& con, std::string_view line);
// The same with the failure's own message ("CANNOT OPEN DM.ASC", ...).
void show_failure(Console& con, const ConsoleError& err);

}  // namespace qv

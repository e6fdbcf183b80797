// Running one of the programs in the real terminal: checks that there is a
// terminal, sets up the screen, printer and launcher, runs the program's body
// and gives the terminal back as it was, whatever way the body ends.
#pragma once

#include <functional>

#include "console/platform/program_options.h"

namespace qv {
class Console;

// Returns the process exit code: 0 when the body returned, 130 after an
// interrupt, 1 when no usable terminal was found or a failure was not caught.
int run_program(const char* program_name, const std::function<void(Console&)>& body);
// The same after a look at the command line: --help and --version are
// answered (exit 0) and anything else refused (exit 2) without touching the
// terminal; without arguments the program starts as above.
// `usage` is what the program's --help says of it.
int run_program(const ProgramUsage& usage, int argc, const char* const* argv,
                const std::function<void(Console&)>& body);

}  // namespace qv

// The command line of the programs: --help and --version answered on
// standard output without touching the terminal, anything else refused with
// one line on standard error. Without arguments a program starts as always.
#pragma once

#include <cstdio>
#include <optional>

namespace qv {

// What a program says of itself in its --help; each program hands its own.
struct ProgramUsage {
  const char* name;         // the command name
  const char* what;         // whole lines: what the program is
  const char* manual_page;  // the manual page the help points to
};

// The version of this system, as the programs report it.
const char* quovant_version();

// Looks at the arguments of the program `usage` describes. Returns the exit
// status when the program is to end at once (0 after --help or --version, 2
// for an option or argument it does not take), nothing when it is to start.
std::optional<int> answer_command_line(const ProgramUsage& usage, int argc, const char* const* argv,
                                       std::FILE* out, std::FILE* err);

}  // namespace qv

// --help, --version and the refusal of anything else, for every program.
#include "console/program_options.h"

#include <cstring>
#include <string_view>

#ifndef QV_VERSION
#error "QV_VERSION is set by the build"
#endif

namespace qv {

namespace {

// Answers the command line of a program known by its name, with the help text looked up in a
// table. answer_command_line sorts the arguments and hands a lone help request to print_help,
// which uses the matching entry or falls back to a general text. A returned number is the exit
// status, while an empty result lets the program start.
struct ProgramText {
  const char* name;
  const char* what;  // whole lines
};

// What each program is, for its --help; each has a manual page of its name.
constexpr ProgramText kPrograms[] = {
    {"qvmain",
     "QVMAIN, the main program of QUOVANT, a trading aid for the six currency\n"
     "futures: daily data entry, support and resistance, the relative strength\n"
     "index, moving averages, Fibonacci levels, the spot converter, chart points.\n"},
    {"qvguide", "QVGUIDE, the paged, printable QUOVANT help guide (main-menu choice 15).\n"},
    {"qvpnl", "QVPNL, the QUOVANT purchase and sale calculator (main-menu choice 17).\n"},
    {"qvpnlh", "QVPNLH, the one-page help of the purchase and sale calculator.\n"},
    {"rsi", "RSI, the one-page help of the relative strength index.\n"},
};

// A name outside kPrograms still gets help: the pointer stays null, which picks the general line
// and points to qvmain(1), whereas "rsi" gets its own text and rsi(1).
void print_help(const char* name, std::FILE* out) {
  const ProgramText* program = nullptr;
  for (const ProgramText& p : kPrograms) {
    // Going through string_view compares characters, where two plain pointers would compare
    // addresses. Case counts, so "RSI" matches no entry.
    if (std::string_view(name) == p.name) program = &p;
  }
  std::fprintf(out, "Usage: %s [--help | --version]\n", name);
  if (program) {
    std::fputs(program->what, out);
  } else {
    std::fprintf(out, "A one-page QUOVANT help screen, started by name from QVMAIN's menus.\n");
  }
  std::fprintf(out,
               "\n"
               "Run it in a terminal of at least 80 x 25, in the folder that holds the data\n"
               "files (DM.ASC ... AD.ASC, CHM.ASC ... CHA.ASC). QV_PRINTER says where\n"
               "printouts go (unset: the file LPT1.TXT there; '|lp -d NAME': a print queue).\n"
               "NO_COLOR gives a monochrome screen. See %s(1).\n",
               program ? name : "qvmain");
}

}  // namespace

const char* quovant_version() { return QV_VERSION; }

std::optional<int> answer_command_line(const char* program_name, int argc, const char* const* argv,
                                       std::FILE* out, std::FILE* err) {
  // With argc 1 there is only the program name; argv[1] is read only past this check.
  if (argc <= 1) return std::nullopt;
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    print_help(program_name, out);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::fprintf(out, "%s (QUOVANT) %s\n", program_name, QV_VERSION);
    return 0;
  }
  // Only a longer command line brings these words here: `--version x` has argc 3, so the exact
  // forms above did not take it.
  if (arg == "--help" || arg == "-h" || arg == "--version") {
    std::fprintf(err, "%s: %s takes nothing after it (try '%s --help')\n", program_name, argv[1],
                 program_name);
  } else if (!arg.empty() && arg[0] == '-') {
    std::fprintf(err, "%s: unknown option '%s' (try '%s --help')\n", program_name, argv[1],
                 program_name);
  } else {
    // An empty argument is reported here as '', because the dash test needs at least one
    // character.
    std::fprintf(err, "%s: takes no arguments, not '%s' (try '%s --help')\n", program_name, argv[1],
                 program_name);
  }
  return 2;
}

}  // namespace qv

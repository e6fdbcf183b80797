// --help, --version and the refusal of anything else, for every program.
#include "console/program_options.h"

#include <cstring>
#include <string_view>

#ifndef QV_VERSION
#error "QV_VERSION is set by the build"
#endif

namespace qv {

namespace {

struct ProgramText {
  const char* name;
  const char* what;
};

// What each program is, in one line for its --help.
constexpr ProgramText kPrograms[] = {
    {"qvmain",
     "the main program of QUOVANT, a trading aid for the six currency futures: start-up\n"
     "screens, main menu, daily data entry, contract highs and lows, support and resistance\n"
     "and chart points."},
    {"qvguide", "the paged, printable QUOVANT help guide (main-menu choice 15)."},
    {"qvpnl", "the QUOVANT purchase and sale calculator (main-menu choice 17)."},
    {"qvpnlh", "the one-page help of the purchase and sale calculator."},
    {"rsi", "the one-page help of the relative strength index."},
};

const char* what_it_is(std::string_view name) {
  for (const ProgramText& p : kPrograms) {
    if (name == p.name) return p.what;
  }
  return "a one-page QUOVANT help screen, started by name from QVMAIN's menus.";
}

void print_help(const char* name, std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [--help | --version]\n"
               "%s is %s\n\n"
               "Run it in a terminal of at least 80 x 25, in the folder that holds the data\n"
               "files (DM.ASC ... AD.ASC, CHM.ASC ... CHA.ASC). QV_PRINTER says where\n"
               "printouts go (unset: the file LPT1.TXT there; '|lp -d NAME': a print queue).\n"
               "NO_COLOR gives a monochrome screen. See %s(1).\n",
               name, name, what_it_is(name), name);
}

}  // namespace

const char* quovant_version() { return QV_VERSION; }

std::optional<int> answer_command_line(const char* program_name, int argc,
                                       const char* const* argv, std::FILE* out,
                                       std::FILE* err) {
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
  if (arg == "--help" || arg == "-h" || arg == "--version") {
    std::fprintf(err, "%s: %s takes nothing after it (try '%s --help')\n", program_name,
                 argv[1], program_name);
  } else if (!arg.empty() && arg[0] == '-') {
    std::fprintf(err, "%s: unknown option '%s' (try '%s --help')\n", program_name, argv[1],
                 program_name);
  } else {
    std::fprintf(err, "%s: takes no arguments, not '%s' (try '%s --help')\n", program_name,
                 argv[1], program_name);
  }
  return 2;
}

}  // namespace qv

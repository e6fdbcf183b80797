// --help, --version and the refusal of anything else, for every program.
#include "console/platform/program_options.h"

#include <string_view>

#ifndef QV_VERSION
#error "QV_VERSION is set by the build"
#endif

namespace qv {

namespace {

// Sorts a command line and tells the caller whether to go on: an empty result means start, a
// number is the exit status. Accepted words count only when they stand alone, so the exact forms
// are tried first and what is left is refused. Replies go to the two streams the caller hands in,
// worded from its ProgramUsage, whose strings must not be null.
void print_help(const ProgramUsage& usage, std::FILE* out) {
  std::fprintf(out, "Usage: %s [--help | --version]\n", usage.name);
  std::fputs(usage.what, out);
  std::fprintf(out,
               "\n"
               "Run it in a terminal of at least 80 x 25, in the folder that holds the data\n"
               "files (DM.ASC ... AD.ASC, CHM.ASC ... CHA.ASC). QV_PRINTER says where\n"
               "printouts go (unset: the file LPT1.TXT there; '|lp -d NAME': a print queue).\n"
               "NO_COLOR gives a monochrome screen. See %s(1).\n",
               usage.manual_page);
}

}  // namespace

const char* quovant_version() { return QV_VERSION; }

std::optional<int> answer_command_line(const ProgramUsage& usage, int argc, const char* const* argv,
                                       std::FILE* out, std::FILE* err) {
  if (argc <= 1) return std::nullopt;
  const char* name = usage.name;
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    print_help(usage, out);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::fprintf(out, "%s (QUOVANT) %s\n", name, QV_VERSION);
    return 0;
  }
  // The lone forms have returned by now, so these words have something behind them: `--help x` has
  // argc 3 and ends with 2.
  if (arg == "--help" || arg == "-h" || arg == "--version") {
    std::fprintf(err, "%s: %s takes nothing after it (try '%s --help')\n", name, argv[1], name);
  } else if (!arg.empty() && arg[0] == '-') {
    std::fprintf(err, "%s: unknown option '%s' (try '%s --help')\n", name, argv[1], name);
  } else {
    // An empty argument lands here too, since the test above looks for a first character before
    // reading it.
    std::fprintf(err, "%s: takes no arguments, not '%s' (try '%s --help')\n", name, argv[1], name);
  }
  return 2;
}

}  // namespace qv

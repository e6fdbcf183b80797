// qvdata's command line dispatched to its commands, and every failure of
// theirs turned into its message and exit status.
#include "qvdata/qvdata_tool.h"

#include "console/platform/program_options.h"
#include "console/records/failure.h"
#include "qvdata/check_command.h"
#include "qvdata/command_support.h"
#include "qvdata/export_command.h"
#include "qvdata/import_command.h"
#include "qvdata/levels_command.h"
#include "qvdata/options.h"
#include "qvdata/quote.h"
#include "qvdata/tool_error.h"
#include "qvdata/watch_command.h"

namespace qv::data {

int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (levels_requested(argc, argv)) return run_levels(argc, argv, out, err);
  if (command_word(argc, argv) == "watch") return run_watch(argc, argv, out, err);
  try {
    const Options o = parse_options(argc, argv);
    if (o.help) {
      std::fputs(kUsage, out);
      return 0;
    }
    if (o.version) {
      std::fprintf(out, "qvdata (QUOVANT) %s\n", quovant_version());
      return 0;
    }
    if (o.command == "import") return run_import(o, out, err);
    if (o.command == "export") return run_export(o, out, err);
    if (o.command == "check") return run_check(o, out);
    if (o.command.empty()) throw UsageError{"needs a command, import, export or check"};
    throw UsageError{"unknown command '" + quoted(o.command) + "'"};
  } catch (const UsageError& e) {
    say(err, "qvdata: " + e.message + " (try 'qvdata --help')");
    return 2;
  } catch (const ToolError& e) {
    say(err, e.what());
    return 1;
  } catch (const ConsoleError& e) {
    say(err, "qvdata: " + e.message());
    return 1;
  }
}

}  // namespace qv::data

// qvdata's command line read through the tools' kit and dispatched to its
// commands.
#include "qvdata/qvdata_tool.h"

#include "cli/command_line.h"
#include "qvdata/levels_command.h"
#include "qvdata/options.h"
#include "qvdata/watch_command.h"

namespace qv::data {

int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  Options o;
  LevelsOptions levels;
  WatchOptions watch;
  cli::Tool tool("qvdata", kQvdataWhat);
  tool.folder_option(o.dir);
  tool.footer(kQvdataFooter);
  add_file_commands(tool.top(), o, out, err);
  add_levels_command(tool.top(), levels, o.dir, out, err);
  add_watch_command(
      tool.top(), watch, [&o] { return o.dir.empty() ? std::filesystem::path(".") : o.dir; }, out,
      err);
  return tool.run(argc, argv, out, err);
}

}  // namespace qv::data

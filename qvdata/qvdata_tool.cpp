// qvdata's command line read through the tools' kit and dispatched to its
// commands.
#include "qvdata/qvdata_tool.h"

#include "cli/command_line.h"
#include "qvdata/file_commands.h"
#include "qvdata/levels_command.h"
#include "qvdata/watch_command.h"

namespace qv::data {

namespace {

constexpr const char* kQvdataWhat =
    "Puts the days of a CSV file into a currency's daily file, writes a daily file as CSV, "
    "lists the records of a daily file that look wrong, gives every level of one day or a "
    "pivot method's levels for the next day, week or month with their history, or keeps "
    "watches on prices and levels.";

// Written by hand, apart from the code that returns these statuses, so a command that gains a new
// one needs this text changed too.
constexpr const char* kQvdataFooter =
    "Exit status: 0 done, 1 failed (the daily file left as it was) or, for check,\n"
    "records that look wrong, 2 a bad command line, 3 for watch check when a watch\n"
    "fired. See qvdata(1).\n";

}  // namespace

int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Declared ahead of the tool, so they outlive it: the watch command's lambda refers to `o` while
  // the tool runs.
  Options o;
  LevelsOptions levels;
  WatchOptions watch;
  cli::Tool tool("qvdata", kQvdataWhat);
  tool.folder_option(o.dir);
  tool.footer(kQvdataFooter);
  add_file_commands(tool.top(), o, out, err);
  add_levels_command(tool.top(), levels, o.dir, out, err);
  // The folder goes in as a function because `--dir` has not been read yet at this point; called
  // during the run, it gives the folder typed, or "." when that is empty.
  add_watch_command(
      tool.top(), watch, [&o] { return o.dir.empty() ? std::filesystem::path(".") : o.dir; }, out,
      err);
  return tool.run(argc, argv, out, err);
}

}  // namespace qv::data

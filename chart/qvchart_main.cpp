// qvchart: the chart of one currency's daily file in the terminal.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart/chart_command.h"
#include "chart/chart_session.h"
#include "chart/chart_terminal.h"
#include "cli/command_line.h"
#include "cli/currency_argument.h"
#include "console/platform/posix.h"
#include "console/records/failure.h"

namespace {

// The chart as plain text on standard output, as P prints it: the cursor
// on the day asked for, after the keys typed.
int write_text(qv::chart::ChartSession& session, const qv::chart::ChartCommandLine& line) {
  using namespace qv::chart;
  // Without --width or --height the chart is 80 columns by 25 lines.
  session.resize(line.width.value_or(80), line.height.value_or(25));
  session.take_count();
  if (line.date) {
    // An empty answer means the day was found; otherwise it is the reason, passed on under the
    // option's name.
    const std::string why = session.go_to_day(*line.date);
    if (!why.empty()) throw qv::cli::Failed{"--date: " + why};
  }
  // The keys go in one byte at a time. Each is made unsigned first, since a byte of 128 or more
  // may be negative as a char and would become a huge char32_t.
  for (const char c : line.keys) {
    session.key(key_of_char(static_cast<unsigned char>(c)), nullptr,
                static_cast<char32_t>(static_cast<unsigned char>(c)));
  }
  // Lets --keys end in the middle of a typed line without an Enter of its own.
  if (session.typing()) session.key(Key::Enter, nullptr, 13);  // a line typed last
  session.settle();
  // A message still standing after the last key counts as a failure, and nothing is printed.
  if (!session.message().empty()) throw qv::cli::Failed{"--keys: " + session.message()};
  std::string text;
  for (const std::string& l : session.print_lines()) text += l + "\n";
  // The flush is checked as well, because a short text may sit in the buffer and a full disk show
  // up only there.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw qv::cli::Failed{"cannot write the chart to standard output"};
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  using namespace qv::chart;
  std::filesystem::path dir = ".";
  ChartCommandLine line;
  cli::Tool tool("qvchart", kChartWhat);
  tool.folder_option(dir);
  define_chart_command(tool.top(), line);
  tool.footer(kChartKeys);
  // Runs inside tool.run, once the words are read, so `dir` and `line` are filled by then and
  // still alive for the references held here.
  tool.top().action([&] {
    try {
      ChartSession session(dir, *line.currency, line.forward);
      if (line.text) return write_text(session, line);
      // Without --text these options are refused and not silently ignored.
      if (line.width || line.height || line.date || !line.keys.empty()) {
        throw cli::UsageError{"--width, --height, --date and --keys go with --text"};
      }
      // getenv gives null when the variable is not set, and a string must not be made from null.
      const char* printer_setting = std::getenv("QV_PRINTER");
      PosixPrinter printer(printer_setting ? printer_setting : "");
      TerminalChoices choices;
      choices.ascii = line.ascii;
      const int status = run_in_terminal(session, printer, choices);
      // Told on standard error once the chart has ended; it leaves the exit status as it was.
      const std::string told = printouts_told(printer.printouts(), printer.destination());
      if (!told.empty()) std::fprintf(stderr, "qvchart: %s\n", told.c_str());
      return status;
    } catch (const ChartSession::EmptyFile& e) {
      // Turned into Failed, which tool.run prints after the tool's name and answers with kFailed.
      throw cli::Failed{e.file + ": holds no days yet"};
    } catch (const ConsoleError& e) {
      throw cli::Failed{cli::read_failure_text(e, dir.string())};
    }
  });
  return tool.run(argc, argv, stdout, stderr);
}

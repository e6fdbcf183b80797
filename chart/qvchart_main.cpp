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

int main(int argc, char** argv) {
  using namespace qv;
  using namespace qv::chart;
  std::filesystem::path dir = ".";
  ChartCommandLine line;
  cli::Tool tool("qvchart", kChartWhat);
  tool.folder_option(dir);
  define_chart_command(tool.top(), line);
  tool.footer(kChartKeys);
  tool.top().action([&] {
    try {
      ChartSession session(dir, *line.currency, line.forward);
      const char* printer_setting = std::getenv("QV_PRINTER");
      PosixPrinter printer(printer_setting ? printer_setting : "");
      TerminalChoices choices;
      choices.ascii = line.ascii;
      const int status = run_in_terminal(session, printer, choices);
      const std::string told = printouts_told(printer.printouts(), printer.destination());
      if (!told.empty()) std::fprintf(stderr, "qvchart: %s\n", told.c_str());
      return status;
    } catch (const ChartSession::EmptyFile& e) {
      throw cli::Failed{e.file + ": holds no days yet"};
    } catch (const ConsoleError& e) {
      throw cli::Failed{cli::read_failure_text(e, dir.string())};
    }
  });
  return tool.run(argc, argv, stdout, stderr);
}

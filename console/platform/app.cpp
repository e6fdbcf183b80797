// Running a program in the real terminal, and giving the terminal back as it
// was however the program ends: normally, by Ctrl-C, Ctrl-\\, SIGTERM, SIGHUP or
// any other signal that would end it (files closed, nothing half-written), or
// by a crash (the terminal restored first): see terminal_session.h.
#include "console/platform/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/model/console.h"
#include "console/platform/curses_terminal.h"
#include "console/platform/posix.h"
#include "console/platform/program_options.h"
#include "console/records/failure.h"

namespace qv {

namespace {

// Where this run's printouts went, for the command that started the program
// (quovant names them after QVMAIN ends): one line "COUNT<tab>WHERE" appended
// to the file QV_PRINT_REPORT names, when there were any. The programs
// QVMAIN starts add their own lines.
void report_printouts(const PosixPrinter& printer) {
  const char* report = std::getenv("QV_PRINT_REPORT");
  if (!report || !*report || printer.printouts() == 0) return;
  const std::string line =
      std::to_string(printer.printouts()) + "\t" + printer.destination() + "\n";
  const int fd = ::open(report, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;  // a note for the caller, never a failure of the program
  if (::write(fd, line.data(), line.size()) < 0) {
  }
  ::close(fd);
}

bool screen_is_blank(const Screen& s) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      if (s.at(r, c).ch != ' ') return false;
    }
  }
  return true;
}

}  // namespace

int run_program(const char* program_name, const std::function<void(Console&)>& body) {
  CursesTerminal terminal;
  std::string why;
  if (!terminal.start(&why)) {
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
    return 1;
  }
  const char* printer_setting = std::getenv("QV_PRINTER");
  PosixPrinter printer(printer_setting ? printer_setting : "");
  printer.set_waiting([&terminal] { return terminal.printing(); }, STDIN_FILENO);
  PosixLauncher launcher(PosixLauncher::default_search_dirs());
  int code = 0;
  std::string failure;
  bool cleared = false;
  bool ended = false;
  {
    Console con(Platform{terminal, printer, launcher, "."});
    try {
      body(con);
      con.end_printout();
      con.close_all_files();
      terminal.present(con.screen(), con.border());
      cleared = screen_is_blank(con.screen());
      ended = true;
    } catch (const Interrupted&) {
      code = 130;
    } catch (const ConsoleError& e) {
      failure = e.message();
      code = 1;
    } catch (const std::exception& e) {
      // A fault of the program itself (a table without the row asked for):
      // the terminal is given back and the reason reported like a failure.
      failure = e.what();
      code = 1;
    }
  }
  // A program that ends without clearing leaves its last screen readable.
  terminal.stop(cleared, ended && !cleared);
  report_printouts(printer);
  if (!failure.empty()) std::fprintf(stderr, "%s: %s\n", program_name, failure.c_str());
  return code;
}

int run_program(const ProgramUsage& usage, int argc, const char* const* argv,
                const std::function<void(Console&)>& body) {
  if (std::optional<int> code = answer_command_line(usage, argc, argv, stdout, stderr)) {
    return *code;
  }
  return run_program(usage.name, body);
}

}  // namespace qv

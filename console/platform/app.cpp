// Running a program in the real terminal, and giving the terminal back as it
// was however the program ends: normally, by Ctrl-C, Ctrl-\\, SIGTERM, SIGHUP or
// any other signal that would end it (files closed, nothing half-written), or
// by a crash (the terminal restored first).
#include "console/platform/app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/model/console.h"
#include "console/platform/curses_terminal.h"
#include "console/platform/posix.h"
#include "console/platform/program_options.h"
#include "console/records/failure.h"

namespace qv {

namespace {

CursesTerminal* g_terminal = nullptr;

// Ctrl-C and Ctrl-\\ typed while another program has the terminal are that
// program's: it gets them too. Sent to this program by name, and SIGTERM
// and SIGHUP always, they end this program and the one it waits for.
extern "C" void on_stop_signal(int sig, siginfo_t* info, void*) {
  const bool typed = info && info->si_code == SI_KERNEL;
  if ((sig == SIGINT || sig == SIGQUIT) && typed && child_in_front()) return;
  request_stop();
}

extern "C" void on_crash_signal(int sig) {
  // Not async-signal-safe in general, but the process is dying anyway and a
  // terminal left in raw mode is worse.
  if (g_terminal) g_terminal->stop(false);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_signal_handlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = on_stop_signal;
  sa.sa_flags = SA_SIGINFO;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
  // Signals that mean nothing to the program but would end it where it
  // stands (a stray kill -USR1, an alarm, a profiling timer, the real-time
  // signals) end it the way SIGTERM does: cleanly, the terminal given back.
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
    ::sigaction(sig, &sa, nullptr);
  }
#ifdef SIGSTKFLT
  ::sigaction(SIGSTKFLT, &sa, nullptr);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ::sigaction(sig, &sa, nullptr);
  sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_crash_signal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU}) {
    ::sigaction(sig, &sa, nullptr);
  }
  // A print command that dies is "printer not ready", not the end of us; a
  // file grown to the size limit fails its write ("CANNOT WRITE ...").
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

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
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: needs a terminal on standard input and output\n", program_name);
    return 1;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) {
    std::fprintf(stderr, "%s: needs a full-screen terminal (TERM is %s)\n", program_name,
                 term && *term ? "dumb" : "not set");
    return 1;
  }
  install_signal_handlers();
  CursesTerminal terminal;
  std::string why;
  if (!terminal.start(&why)) {
    std::fprintf(stderr, "%s: %s (TERM=%s)\n", program_name, why.c_str(), term);
    return 1;
  }
  g_terminal = &terminal;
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
  g_terminal = nullptr;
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

// The real printer stream and program launcher (no terminal library needed).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace qv {

// Where printouts go, from QV_PRINTER: unset or empty, the file LPT1.TXT in
// the current folder; "|command", piped to that command run by /bin/sh; any
// other text, the file or device of that name, appended to.
class PosixPrinter : public Printer {
 public:
  explicit PosixPrinter(std::string setting, std::filesystem::path dir = ".");
  ~PosixPrinter() override;
  void write_line(const std::string& line) override;
  void end_printout() override;

 private:
  void start();
  void fail(const std::string& detail);
  void finish_command();

  std::string setting_;
  std::filesystem::path dir_;
  int fd_ = -1;                   // file or device, or the command's input pipe
  int child_ = -1;                // the print command, while a printout is under way
  std::FILE* capture_ = nullptr;  // what the print command says
  bool failed_ = false;           // this printout already failed: drop the rest of it
  std::function<bool()> waiting_;
  std::chrono::steady_clock::time_point waited_since_{};
  bool wait_a_moment();  // false when the user stopped the printout

 public:
  // Called again and again while a print command keeps the program waiting
  // longer than a moment (to show that it is printing); returning false stops
  // the printout, which then fails as "printer not ready".
  void set_waiting(std::function<bool()> waiting) { waiting_ = std::move(waiting); }
};

// Starts programs the way the old command interpreter found them: the
// current folder, then the folder of the running program (and its libexec
// folder for the help programs), then PATH; names match without regard to
// case, and "NAME.EXE", "NAME.COM" or "NAME.BAT" also match a file "NAME".
// A .BAT file is run by /bin/sh. An empty command line starts the shell of
// COMSPEC, else SHELL, else /bin/sh.
class PosixLauncher : public Launcher {
 public:
  explicit PosixLauncher(std::vector<std::filesystem::path> search_dirs);
  // The usual search: current folder, program folder, libexec, PATH.
  static std::vector<std::filesystem::path> default_search_dirs();

  LaunchResult run(const std::string& command_line, Terminal& terminal, const Screen& screen,
                   int fg, int bg) override;

  struct Resolved {
    std::filesystem::path path;
    bool batch = false;  // run by /bin/sh
  };
  std::optional<Resolved> resolve(std::string_view name) const;
  // The interactive shell that an empty command line starts.
  static std::string interactive_shell();

 private:
  std::vector<std::filesystem::path> dirs_;
};

// The user or the system asked the program to stop (Ctrl-C, Ctrl-\\, SIGTERM,
// SIGHUP): set from the signal handlers, looked at wherever the program waits.
void request_stop();
bool stop_requested();
// True while run_child waits for a program that has the terminal: Ctrl-C and
// Ctrl-\\ typed at the terminal then belong to that program, while the same
// signals sent to this program, and SIGTERM or SIGHUP, end both.
bool child_in_front();

// Runs argv with the terminal handed over; returns the child's wait status,
// or -1 if it could not start. A stop request while it runs ends the child
// (SIGTERM, then SIGKILL if it lingers) at once.
int run_child(const std::vector<std::string>& argv);
// Ends a child that the program no longer waits for: SIGTERM to its process
// group (or itself), SIGKILL after `grace_ms`; returns its wait status.
int end_child(pid_t pid, bool group, int grace_ms);

}  // namespace qv

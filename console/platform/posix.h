// The real printer stream and program launcher (no terminal library needed).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/terminal.h"

namespace qv {

// Where printouts go, from QV_PRINTER: unset or empty, the file LPT1.TXT in
// the current folder; "|command", piped to that command run by /bin/sh; any
// other text, the file or device of that name (a leading "~/" is the home
// folder), appended to. Lines are gathered and handed on in large blocks.
// Nothing here blocks for ever: a FIFO or device is opened and written
// without blocking, and a printer or print command that takes nothing for
// `patience` (or a command that does not end within it) is "printer not ready"
// with the reason.
class PosixPrinter : public Printer {
 public:
  static constexpr std::chrono::milliseconds kPatience{10000};
  explicit PosixPrinter(std::string setting, std::filesystem::path dir = ".",
                        std::chrono::milliseconds patience = kPatience);
  ~PosixPrinter() override;
  void write_line(const std::string& line) override;
  void end_printout() override;

  // Called while the printer keeps the program waiting longer than a moment
  // (to show that it is printing), and again whenever a key arrives on
  // `keyboard_fd` (-1: none watched); returning false stops the printout,
  // which then fails as "printer not ready".
  void set_waiting(std::function<bool()> waiting, int keyboard_fd = -1) {
    waiting_ = std::move(waiting);
    keyboard_fd_ = keyboard_fd;
  }
  // Printouts taken whole so far, and where they went: the file's or
  // device's full path, or the "|command".
  int printouts() const { return printouts_; }
  std::string destination() const;

 private:
  void start();
  [[noreturn]] void fail(const std::string& detail);
  void send();  // hands the gathered lines on, whole, or fails
  void finish_command();
  // Waits until the printer can take more (`child_end` false) or the print
  // command has ended (true, its wait status in *status). Throws Interrupted
  // on a stop request; fails when the user stops the printout or the printer
  // keeps still longer than the patience allows.
  void await(bool child_end, int* status);
  std::filesystem::path target() const;

  std::string setting_;
  std::filesystem::path dir_;
  std::chrono::milliseconds patience_;
  int fd_ = -1;                   // file or device, or the command's input pipe
  int child_ = -1;                // the print command, while a printout is under way
  std::FILE* capture_ = nullptr;  // what the print command says
  bool failed_ = false;           // this printout already failed: drop the rest of it
  std::string pending_;           // lines gathered, not yet handed on
  int printouts_ = 0;
  std::function<bool()> waiting_;
  int keyboard_fd_ = -1;
  std::chrono::steady_clock::time_point waited_since_{};  // this wait began
  std::chrono::steady_clock::time_point still_since_{};   // last sign of progress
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
// SIGHUP and the other signals that end a program): set from the signal
// handlers, looked at wherever the program waits, and waking every wait.
void request_stop();
bool stop_requested();
// True while run_child waits for a program that has the terminal: Ctrl-C and
// Ctrl-\\ typed at the terminal then belong to that program, while the same
// signals sent to this program, and SIGTERM or SIGHUP, end both.
bool child_in_front();

// The terminal was resized (SIGWINCH): noted from the signal handler, and
// waking every wait at once.
void note_resize();

// What ended a wait_for.
enum class Woken { ChildEnded, Stop, Ready, TimedOut, Resized };
// Waits, without polling, until the child `pid` (if > 0) has ended (its wait
// status in *status; -1 when it was no child), a stop is requested (when
// `stop_ends`), one of `fds` is ready for its events, the terminal was
// resized since the last wait that looked (when `resize_ends`), or
// `timeout_ms` has passed (-1: no limit). A child's end, a stop and a resize
// wake it at once.
Woken wait_for(pid_t pid, int* status, struct pollfd* fds, int nfds, int timeout_ms, bool stop_ends,
               bool resize_ends = false);
// Called before a child is started, so that its end wakes a wait_for.
void prepare_waits();

// Runs argv with the terminal handed over; returns the child's wait status,
// or -1 if it could not start. A stop request while it runs ends the child
// (SIGTERM, then SIGKILL if it lingers) at once.
int run_child(const std::vector<std::string>& argv);
// Ends a child that the program no longer waits for: SIGTERM to its process
// group (or itself), SIGKILL after `grace_ms`; returns its wait status.
int end_child(pid_t pid, bool group, int grace_ms);

// A pause of `ms` that a stop request cuts short (true when it did).
bool pause_unless_stopped(int ms);

}  // namespace qv

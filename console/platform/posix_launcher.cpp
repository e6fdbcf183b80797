// Finding and starting programs by name, as the old command interpreter did.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "console/platform/posix.h"
#include "console/records/failure.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_runnable(const fs::path& p, bool batch) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return batch || ::access(p.c_str(), X_OK) == 0;
}

fs::path program_dir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

// A batch file that holds no command: nothing but blanks and "#" comments.
bool holds_no_command(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#') return false;
  }
  return !in.bad();
}

}  // namespace

PosixLauncher::PosixLauncher(std::vector<fs::path> search_dirs) : dirs_(std::move(search_dirs)) {}

std::vector<fs::path> PosixLauncher::default_search_dirs() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  dirs.push_back(fs::current_path(ec));
  const fs::path prog = program_dir();
  if (!prog.empty()) {
    dirs.push_back(prog);
    dirs.push_back(prog.parent_path() / "libexec" / "quovant");
  }
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      if (!entry.empty()) dirs.emplace_back(std::string(entry));  // an empty entry is skipped
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return dirs;
}

std::optional<PosixLauncher::Resolved> PosixLauncher::resolve(std::string_view name) const {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string wanted = lower(name);
  std::string base = wanted;
  std::string ext;
  for (std::string_view e : {".exe", ".com", ".bat"}) {
    if (ends_with(wanted, e)) {
      base = wanted.substr(0, wanted.size() - e.size());
      ext = std::string(e);
    }
  }
  for (const fs::path& dir : dirs_) {
    std::error_code ec;
    std::optional<Resolved> by_base;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string file = lower(entry.path().filename().string());
      if (file == wanted) {
        Resolved r{entry.path(), ends_with(file, ".bat")};
        if (is_runnable(r.path, r.batch)) return r;
      } else if (!by_base &&
                 (file == base || (ext.empty() && (file == base + ".exe" || file == base + ".com" ||
                                                   file == base + ".bat")))) {
        Resolved r{entry.path(), ext == ".bat" || ends_with(file, ".bat")};
        if (is_runnable(r.path, r.batch)) by_base = r;
      }
    }
    if (by_base) return by_base;
  }
  return std::nullopt;
}

std::string PosixLauncher::interactive_shell() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "/bin/sh";
}

namespace {
volatile sig_atomic_t g_child_in_front = 0;
}  // namespace

bool child_in_front() { return g_child_in_front != 0; }

int end_child(pid_t pid, bool group, int grace_ms) {
  ::kill(group ? -pid : pid, SIGTERM);
  int status = -1;
  if (wait_for(pid, &status, nullptr, 0, grace_ms, false) == Woken::ChildEnded) return status;
  ::kill(group ? -pid : pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int run_child(const std::vector<std::string>& argv) {
  prepare_waits();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child gets the usual signal handling back.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD, SIGXFSZ}) {
      ::signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    // The interpreter's words for a program that cannot be run.
    static const char kWords[] = "Bad command or file name\n";
    if (::write(STDERR_FILENO, kWords, sizeof kWords - 1) < 0) {
    }
    ::_exit(127);
  }
  int status = -1;
  if (pid > 0) {
    g_child_in_front = 1;
    // Ends the moment the child ends, or at once on a stop request.
    if (wait_for(pid, &status, nullptr, 0, -1, true) == Woken::Stop) {
      status = end_child(pid, false, 2000);
    }
    g_child_in_front = 0;
  }
  return pid > 0 ? status : -1;
}

LaunchResult PosixLauncher::run(const std::string& command_line, Terminal& terminal,
                                const Screen& screen, int fg, int bg) {
  std::vector<std::string> argv;
  bool silent = false;
  // Only the first word names the program; the system passes nothing else.
  std::string name = command_line;
  const auto first = name.find_first_not_of(" \t");
  name = first == std::string::npos ? "" : name.substr(first);
  name = name.substr(0, name.find_first_of(" \t"));
  if (name.empty()) {
    const std::string shell = interactive_shell();
    if (::access(shell.c_str(), X_OK) != 0) {
      throw ConsoleError(Failure::InterpreterMissing, shell, std::strerror(errno));
    }
    argv = {shell};
  } else {
    const std::optional<Resolved> r = resolve(name);
    if (!r) return LaunchResult::NotFound;
    argv = r->batch ? std::vector<std::string>{"/bin/sh", r->path.string()}
                    : std::vector<std::string>{r->path.string()};
    silent = r->batch && holds_no_command(r->path);
  }
  terminal.suspend(screen, fg, bg);
  const int status = run_child(argv);
  terminal.resume();
  if (stop_requested()) throw Interrupted();
  if (name.empty()) {
    if (status == -1) throw ConsoleError(Failure::InterpreterMissing, argv[0]);
    return LaunchResult::Ran;  // the user's own session at the prompt, however it ended
  }
  // A program that ends with an error status (or by a signal) has said why
  // on the screen, or was not started at all. One the user interrupted from
  // the keyboard (Ctrl-C, Ctrl-\: ended by the signal, or exiting 130 as our
  // programs do) left nothing to read.
  if (status == -1) return LaunchResult::Failed;
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const bool interrupted =
      (WIFEXITED(status) && WEXITSTATUS(status) == 130) ||
      (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT));
  if (ok && silent) return LaunchResult::RanSilently;
  return ok || interrupted ? LaunchResult::Ran : LaunchResult::Failed;
}

}  // namespace qv

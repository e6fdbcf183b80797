// quovant: starts QVMAIN in the one data folder that lasts from session to
// session: $QUOVANT_DATA, else $XDG_DATA_HOME/quovant, else
// ~/.local/share/quovant. A folder that holds no daily file yet is made and
// given the sample data (qvstart.bat included); files already there are never
// overwritten. The folder's path is told before QVMAIN starts and after it
// ends, and, when there were any, where the run's printouts went and which
// of the trader's watches fired.
// "quovant chart CURRENCY" shows the chart of that folder instead.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_command.h"
#include "cli/command_line.h"
#include "console/records/case_blind.h"
#include "marketdata/currency.h"
#include "qvdata/watch_command.h"

namespace {

namespace fs = std::filesystem;
using qv::cli::Failed;

const char* const kWhat =
    "Starts QVMAIN, the main program of QUOVANT, in your data folder: $QUOVANT_DATA if set, "
    "else $XDG_DATA_HOME/quovant (~/.local/share/quovant). A folder without daily files is "
    "given the sample data first; your own files are never overwritten. \"quovant chart "
    "CURRENCY\" shows the currency's chart from that folder instead (qvchart), \"quovant "
    "watch\" keeps its watches (qvdata watch). See quovant(1), qvchart(1) and qvdata(1).";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The folder of this program: bin/ of the build or of the prefix.
fs::path program_folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

fs::path data_folder_setting() {
  if (!env("QUOVANT_DATA").empty()) return env("QUOVANT_DATA");
  if (!env("XDG_DATA_HOME").empty()) return fs::path(env("XDG_DATA_HOME")) / "quovant";
  if (!env("HOME").empty()) return fs::path(env("HOME")) / ".local" / "share" / "quovant";
  throw Failed{"neither QUOVANT_DATA nor HOME is set: no data folder"};
}

// A daily file in any letter case counts as data of the user's own.
bool holds_a_daily_file(const fs::path& data) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data, ec)) {
    const std::string name = e.path().filename().string();
    for (const qv::Currency& c : qv::currencies()) {
      if (qv::same_ignoring_case(name, c.daily_file)) return true;
    }
  }
  return false;
}

// Copies `from` to `to` unless `to` is there: written beside it, synced and
// linked into place, so that a copy cut short never stands as the file.
// Mode and times are the sample's.
bool copy_new(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  struct stat st {};
  if (!in || ::stat(from.c_str(), &st) != 0) return false;
  std::string name = ".";
  name += to.filename().string();
  name += ".quovant-new.XXXXXX";
  std::string scratch = to.parent_path() / name;
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) return false;
  bool ok = true;
  char buffer[1 << 16];
  while (ok && in.read(buffer, sizeof buffer), in.gcount() > 0) {
    const char* at = buffer;
    for (std::streamsize left = in.gcount(); left > 0;) {
      const ssize_t n = ::write(fd, at, static_cast<std::size_t>(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      at += n;
      left -= n;
    }
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ok = ok && !in.bad() && ::fchmod(fd, st.st_mode & 07777) == 0 && ::futimens(fd, times) == 0 &&
       ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  // link() never replaces: a file that appeared meanwhile is kept.
  ok = ok && (::link(scratch.c_str(), to.c_str()) == 0 || errno == EEXIST);
  ::unlink(scratch.c_str());
  return ok;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The data folder, made and seeded when it holds no daily file; its path
// told on standard output.
fs::path ready_data_folder(const fs::path& sample) {
  const fs::path setting = data_folder_setting();
  std::error_code ec;
  fs::create_directories(setting, ec);
  if (!fs::is_directory(setting)) {
    throw Failed{"cannot make the data folder " + setting.string()};
  }
  const fs::path data = fs::canonical(setting, ec);
  if (ec) throw Failed{"cannot make the data folder " + setting.string()};
  if (fs::is_directory(sample) && fs::canonical(sample, ec) == data) {
    throw Failed{data.string() + " holds the installed sample data, not a data folder"};
  }
  if (holds_a_daily_file(data)) {
    std::printf("QUOVANT data folder: %s\n", data.c_str());
  } else {
    if (!fs::is_regular_file(sample / "DM.ASC")) {
      throw Failed{"no sample data in " + sample.string()};
    }
    for (const auto& e : fs::directory_iterator(sample, ec)) {
      if (!fs::is_regular_file(e.path())) continue;
      const fs::path target = data / e.path().filename();
      if (fs::exists(fs::symlink_status(target))) continue;  // never overwritten
      if (!copy_new(e.path(), target)) {
        throw Failed{"cannot copy the sample data into " + data.string()};
      }
    }
    sync_folder(data);
    std::printf("QUOVANT data folder (new, with the sample data): %s\n", data.c_str());
  }
  std::fflush(stdout);
  return data;
}

// A text from the printouts' note as a line shows it: controls as "?".
std::string shown_plainly(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// The lines "COUNT<tab>WHERE" that QVMAIN and the programs it starts add to
// the note, as one line for each place, in the order they were first used.
void tell_printouts(const fs::path& note) {
  std::ifstream in(note, std::ios::binary);
  std::vector<std::string> order;
  std::map<std::string, unsigned long long> count;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab == 0 || tab == std::string::npos) continue;
    const std::string number = line.substr(0, tab);
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string where = line.substr(tab + 1);
    where = where.substr(0, where.find('\t'));
    if (!count.count(where)) order.push_back(where);
    count[where] += std::strtoull(number.c_str(), nullptr, 10);
  }
  const std::string home = env("HOME");
  for (const std::string& where : order) {
    const unsigned long long c = count[where];
    const char* s = c == 1 ? "" : "s";
    if (!where.empty() && where[0] == '|') {
      std::printf("%llu printout%s sent to the print command %s\n", c, s,
                  shown_plainly(where.substr(1)).c_str());
    } else {
      std::string shown = where;
      if (!home.empty() && home != "/" && where.rfind(home + "/", 0) == 0) {
        shown.assign(1, '~');
        shown.append(where, home.size());
      }
      std::printf("%llu printout%s appended to %s\n", c, s, shown_plainly(shown).c_str());
    }
  }
}

// Runs one of the programs beside quovant in the current folder, with
// `note` as its QV_PRINT_REPORT; Ctrl-C belongs to the program (QVMAIN ends
// cleanly on it). Its exit status, 128 + the signal when one ended it.
int run_program(const fs::path& program, const std::vector<std::string>& args,
                const std::string& note) {
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    if (!note.empty()) ::setenv("QV_PRINT_REPORT", note.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "quovant: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  if (pid < 0) throw Failed{"cannot start " + program.string() + ": " + std::strerror(errno)};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int start_qvmain(const fs::path& here) {
  const fs::path data = ready_data_folder(here / ".." / "share" / "quovant" / "sample");
  if (::chdir(data.c_str()) != 0) return qv::cli::kFailed;
  // Where this run's printouts went: a note of quovant's own outside the
  // data folder, told after QVMAIN ends and then removed.
  const std::string tmp = env("TMPDIR").empty() ? "/tmp" : env("TMPDIR");
  std::string note = tmp + "/quovant-printouts.XXXXXX";
  const int fd = ::mkstemp(note.data());
  if (fd < 0) {
    note.clear();
  } else {
    ::close(fd);
  }
  const int status = run_program(here / "qvmain", {}, note);
  std::printf("QUOVANT data folder: %s\n", data.c_str());
  if (!note.empty()) {
    tell_printouts(note);
    ::unlink(note.c_str());
  }
  std::fflush(stdout);
  // The trader's watches, where there are any, tried against the days just
  // entered: qvdata says what fired (a line a watch) and keeps it as fired.
  std::error_code ec;
  if (fs::is_regular_file(data / "WATCHES.ASC", ec)) {
    run_program(here / "qvdata", {"--dir", data.string(), "watch", "check"}, "");
  }
  return status;
}

// qvchart in the data folder, with the words that followed "chart".
int start_chart(const fs::path& here, int argc, char** argv) {
  const fs::path data = ready_data_folder(here / ".." / "share" / "quovant" / "sample");
  if (::chdir(data.c_str()) != 0) return qv::cli::kFailed;
  const fs::path qvchart = here / "qvchart";
  std::vector<char*> args{const_cast<char*>(qvchart.c_str())};
  int i = 1;
  while (i < argc && std::strcmp(argv[i], "chart") != 0) ++i;
  for (++i; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(qvchart.c_str(), args.data());
  throw Failed{"cannot start " + qvchart.string() + ": " + std::strerror(errno)};
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path here = program_folder();
  qv::chart::ChartCommandLine chart;
  qv::cli::Tool tool("quovant", kWhat);
  tool.top().action([&] { return start_qvmain(here); });
  qv::cli::Command& chart_command = tool.top().subcommand(
      "chart", "shows the currency's chart from the data folder instead (qvchart(1)).");
  qv::chart::define_chart_command(chart_command, chart);
  chart_command.action([&] { return start_chart(here, argc, argv); });
  // The watches of the data folder, as qvdata keeps them.
  qv::data::WatchOptions watch;
  qv::data::add_watch_command(tool.top(), watch, data_folder_setting, stdout, stderr);
  tool.footer(
      "Exit status: QVMAIN's own; 1 when the data folder cannot be made or seeded,\n"
      "2 a bad command line; for watch as qvdata's (3: watch check found a watch fired).\n");
  return tool.run(argc, argv, stdout, stderr);
}

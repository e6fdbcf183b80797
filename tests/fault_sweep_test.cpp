// The fault sweep: every write operation of the system, driven through its
// screen flow, meets a failure at each of its system calls in turn (a full
// disk, an I/O error), then two failures at every pair of calls, and is
// killed at the entry of each call. Every time the written file must be the
// old bytes or the new ones, the screen must say so when it is the old, no
// replacement file may be left behind, and the next write must succeed.
//
// Each write operation is one row of write_operations(): the files before,
// the files written, the keys typed and the flow that reads them, and the
// message its screen shows when the write fails. A row's flow must write
// through the console's record files (so that its calls pass the seam),
// and its keys must end the flow's run at the screen after the write, or at
// the failure message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/headless.h"
#include "console/posix_faults.h"
#include "history/correction.h"
#include "indicators/rsi_screen.h"
#include "levels/spot_converter.h"
#include "main/program_state.h"
#include "marketdata/contract_entry.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct WriteOperation {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;  // file name, bytes
  std::vector<std::string> written;                         // the files it writes, in turn
  std::string keys;                                         // typed until the write is done
  std::function<void(Console&, ProgramState&)> flow;        // the screen flow that writes
  std::string failure_message;  // on the screen (in a longer line) when the write fails
};

using Files = std::map<std::string, std::string>;  // name, bytes

const std::string kHistory =
    "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
    "910612,.6544,.6581,.6522,.657,24561,67890\r\n";

const std::vector<WriteOperation>& write_operations() {
  static const std::vector<WriteOperation> ops = {
      {"the day append",
       {{"DM.ASC", kHistory}, {"CHM.ASC", ".685,.571\r\n"}},
       {"DM.ASC"},
       "C910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\r",
       [](Console& con, ProgramState& state) { run_data_entry(con, state, currency(1)); },
       "THE DAY WAS NOT RECORDED"},
      {"the day append to a file ending in an end-of-file mark",
       {{"DM.ASC", kHistory + "\x1a"}, {"CHM.ASC", ".685,.571\r\n"}},
       {"DM.ASC"},
       "C910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\r",
       [](Console& con, ProgramState& state) { run_data_entry(con, state, currency(1)); },
       "THE DAY WAS NOT RECORDED"},
      {"the contract replace",
       {{"CHM.ASC", ".7,.5\r\n"}},
       {"CHM.ASC"},
       "1\r.685\r.571\r\r",
       [](Console& con, ProgramState& state) { run_contract_highs_lows(con, state); },
       "CANNOT WRITE CHM.ASC - THE FILE IS UNCHANGED"},
      // The spot list's parameters, replaced once the list's headings are up;
      // the first key wait of the list ends the run.
      {"the spot list",
       {{"SPOT.ASC", "\"OLD\",1,.001,1\r\n"}},
       {"SPOT.ASC"},
       "2\rDM\r1.5\r20\r3\r",
       [](Console& con, ProgramState& state) { run_spot_converter(con, state.spot_commodity); },
       "CANNOT WRITE SPOT.ASC"},
      // A nine-day start of the relative strength index: the averages and
      // yesterday's index, each replaced on the results screen.
      {"the relative strength files",
       {{"DRSI.ASC", " 1             1 \r\n"}, {"DRSI1.ASC", "50\r\n"}},
       {"DRSI.ASC", "DRSI1.ASC"},
       "1\rN1\r30\r20\r10\r0\r15\r15\r0\r",
       [](Console& con, ProgramState&) { run_relative_strength(con); },
       "CANNOT WRITE"},
      // A correction run over three days, every field kept: the days go to
      // the temporary file, then the daily file is rebuilt from it (the line
      // the hand edit left without its CR comes back with one).
      {"the correction's rebuild",
       {{"DM.ASC",
         "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
         "910612,65.43,65.81,65.22,65.7,150000,67890\n"
         "910613,.6544,.6581,.6522,.657,24561,67900\r\n"},
        {"DM2.ASC", ""}},
       {"DM.ASC"},
       "1\r" + std::string(24, '\r'),
       [](Console& con, ProgramState& state) { run_correction(con, state); },
       "CANNOT "},  // the walk reads the daily file while it writes: READ or WRITE
  };
  return ops;
}

// The calls of one run, noting where the write itself begins: the first
// open of a written file for writing, or the first replacement file.
class SweepCalls : public FaultyCalls {
 public:
  explicit SweepCalls(const WriteOperation& op) : files_(op.written) {}
  int open(const char* path, int flags, mode_t mode) override {
    const std::string name = fs::path(path).filename().string();
    if (write_from == 0 && (flags & (O_WRONLY | O_RDWR)) &&
        std::find(files_.begin(), files_.end(), name) != files_.end()) {
      write_from = static_cast<int>(made.size()) + 1;
    }
    return FaultyCalls::open(path, flags, mode);
  }
  int mkstemp(char* pattern) override {
    if (write_from == 0) write_from = static_cast<int>(made.size()) + 1;
    return FaultyCalls::mkstemp(pattern);
  }
  int write_from = 0;  // the number of the write's first call; 0 before it

 private:
  std::vector<std::string> files_;
};

std::vector<std::string> temp_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n[0] == '.') names.push_back(n);
  }
  return names;
}

void set_up(Headless& h, const WriteOperation& op) {
  for (const auto& [name, bytes] : op.before) h.write_file(name, bytes);
}

// The screens the user saw at each key of the last run: a failure message
// may be taken away by the keys typed ahead for the steps after the write.
std::vector<std::string> g_seen;

// Runs the operation's flow on its keys until the script runs out.
void run_flow(Headless& h, const WriteOperation& op) {
  ProgramState state;
  g_seen.clear();
  h.terminal.before_key = [&h] { g_seen.push_back(h.text()); };
  h.type(op.keys);
  h.run([&] { op.flow(h.console(), state); });
  h.terminal.before_key = nullptr;
  g_seen.push_back(h.text());
  h.console().close_all_files();
}

bool screen_shows(const Headless&, const std::string& text) {
  for (const std::string& screen : g_seen) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}

// A failure of some file of the operation, named on a screen of the run.
bool screen_names_a_failure(const Headless&, const WriteOperation& op) {
  std::vector<std::string> rows;
  for (const std::string& screen : g_seen) {
    std::size_t from = 0;
    while (from < screen.size()) {
      const std::size_t to = std::min(screen.find('\n', from), screen.size());
      rows.push_back(screen.substr(from, to - from));
      from = to + 1;
    }
  }
  for (const std::string& row : rows) {
    if (row.find("CANNOT ") == std::string::npos && row.find("BAD VALUE") == std::string::npos &&
        row.find("INCOMPLETE") == std::string::npos) {
      continue;
    }
    for (const auto& [name, bytes] : op.before) {
      if (row.find(name) != std::string::npos) return true;
    }
    for (const std::string& name : op.written) {
      if (row.find(name) != std::string::npos) return true;
    }
  }
  return false;
}

struct Figures {
  int faults = 0;
  int pairs = 0;
  int kills = 0;
  std::map<std::string, int> calls;  // by write operation
};
Figures g_figures;

Files written_files(const Headless& h, const WriteOperation& op) {
  Files files;
  for (const std::string& name : op.written) files[name] = h.read_file(name);
  return files;
}

Files old_files(const WriteOperation& op) {
  Files files;
  for (const std::string& name : op.written) files[name] = "";
  for (const auto& [name, bytes] : op.before) {
    if (files.count(name)) files[name] = bytes;
  }
  return files;
}

// Each written file is the old bytes or the new ones; true when all are new.
bool each_old_or_new(const Files& now, const Files& old, const Files& after,
                     const std::string& what) {
  bool all_new = true;
  for (const auto& [name, bytes] : now) {
    EXPECT_TRUE(bytes == old.at(name) || bytes == after.at(name))
        << what << ": " << name << " is neither the old file nor the new:\n"
        << bytes;
    all_new = all_new && bytes == after.at(name);
  }
  return all_new;
}

// The written files' bytes after the operation ran without a fault, and the
// number of calls it made.
struct DryRun {
  Files after;
  int calls = 0;
  int write_from = 0;
};

DryRun dry_run(const WriteOperation& op) {
  Headless h;
  set_up(h, op);
  SweepCalls calls(op);
  {
    UsePosixCalls use(calls);
    run_flow(h, op);
  }
  EXPECT_FALSE(screen_names_a_failure(h, op)) << op.name << ":\n" << h.text();
  g_figures.calls[op.name] = static_cast<int>(calls.made.size());
  return {written_files(h, op), static_cast<int>(calls.made.size()), calls.write_from};
}

// After any fault or kill the same operation, run again without one, must
// succeed and leave the new file and no replacement files.
void expect_next_write_succeeds(Headless& h, const WriteOperation& op, const Files& old,
                                const Files& after, const std::string& what) {
  h.console().abandon_files();
  // The old files back as the fault may have left them, so that the rerun's
  // result is comparable: for an append the new day once, not twice.
  for (const auto& [name, bytes] : old) {
    if (h.read_file(name) != bytes) h.write_file(name, bytes);
  }
  Headless fresh;  // a new console, the same folder's files
  for (const auto& e : fs::directory_iterator(h.dir())) {
    fs::copy(e.path(), fresh.dir() / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  run_flow(fresh, op);
  EXPECT_FALSE(screen_names_a_failure(fresh, op)) << op.name << ", " << what << ":\n"
                                                  << fresh.text();
  EXPECT_EQ(written_files(fresh, op), after) << op.name << ", " << what;
  EXPECT_EQ(temp_files(fresh.dir()), std::vector<std::string>{}) << op.name << ", " << what;
}

class FaultSweep : public ::testing::TestWithParam<std::size_t> {
 protected:
  const WriteOperation& op() const { return write_operations()[GetParam()]; }
  Files old() const { return old_files(op()); }
};

// One fault at each call in turn: old bytes with the failure on the screen
// (the write's own message once the write has begun), or the new bytes and
// no failure; never a replacement file left behind.
TEST_P(FaultSweep, EachCallFailingInTurn) {
  const DryRun dry = dry_run(op());
  ASSERT_NE(dry.after, old());
  ASSERT_GT(dry.write_from, 0);
  for (int error : {ENOSPC, EIO}) {
    for (int k = 1; k <= dry.calls; ++k) {
      const std::string what = std::string(std::strerror(error)) + " at call " + std::to_string(k);
      Headless h;
      set_up(h, op());
      SweepCalls calls(op());
      calls.fail_at = {k};
      calls.error = error;
      {
        UsePosixCalls use(calls);
        run_flow(h, op());
      }
      ++g_figures.faults;
      const std::string call = sys_call_name(calls.made[static_cast<std::size_t>(k - 1)]);
      const std::string where = std::string(op().name) + ", " + what + " (" + call + ")";
      if (!each_old_or_new(written_files(h, op()), old(), dry.after, where)) {
        EXPECT_TRUE(screen_names_a_failure(h, op())) << where << ":\n" << h.text();
        if (k >= dry.write_from) {
          EXPECT_TRUE(screen_shows(h, op().failure_message)) << where << ":\n" << h.text();
        }
      } else {
        EXPECT_FALSE(screen_names_a_failure(h, op())) << where << ":\n" << h.text();
      }
      EXPECT_EQ(temp_files(h.dir()), std::vector<std::string>{}) << where;
      expect_next_write_succeeds(h, op(), old(), dry.after, what);
    }
  }
}

// Two faults, at every pair of the write's calls: whatever the file then
// holds, every line in it is a whole line of the old file or of the new,
// and the next write succeeds.
TEST_P(FaultSweep, EveryPairOfCallsFailing) {
  const DryRun dry = dry_run(op());
  auto lines_of = [](const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
      std::size_t to = bytes.find('\n', from);
      if (to == std::string::npos) to = bytes.size();
      std::string line = bytes.substr(from, to - from);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\x1a'))
        line.pop_back();
      while (!line.empty() && (line.front() == ' ' || line.front() == '\x1a')) line.erase(0, 1);
      if (!line.empty()) lines.push_back(line);
      from = to + 1;
    }
    return lines;
  };
  const std::vector<std::string> known = [&] {
    std::vector<std::string> all;
    for (const Files& files : {old(), dry.after}) {
      for (const auto& [name, bytes] : files) {
        for (const std::string& l : lines_of(bytes)) all.push_back(l);
      }
    }
    return all;
  }();
  for (int error : {ENOSPC, EIO}) {
    for (int k1 = dry.write_from; k1 <= dry.calls; ++k1) {
      for (int k2 = k1 + 1; k2 <= dry.calls + 4; ++k2) {
        const std::string what = std::string(std::strerror(error)) + " at calls " +
                                 std::to_string(k1) + " and " + std::to_string(k2);
        Headless h;
        set_up(h, op());
        SweepCalls calls(op());
        calls.fail_at = {k1, k2};
        calls.error = error;
        {
          UsePosixCalls use(calls);
          run_flow(h, op());
        }
        ++g_figures.pairs;
        for (const auto& [name, now] : written_files(h, op())) {
          for (const std::string& line : lines_of(now)) {
            EXPECT_NE(std::find(known.begin(), known.end(), line), known.end())
                << op().name << ", " << what << ": a torn line in " << name << " \"" << line
                << "\"";
          }
        }
        expect_next_write_succeeds(h, op(), old(), dry.after, what);
      }
    }
  }
}

// The process killed at the entry of each call (and once after the last):
// the file is the old bytes or the new, and the next write clears away any
// replacement file the killed one left.
TEST_P(FaultSweep, KilledAtEachCall) {
  const DryRun dry = dry_run(op());
  for (int k = 1; k <= dry.calls + 1; ++k) {
    const std::string what = "killed at call " + std::to_string(k);
    Headless h;
    set_up(h, op());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SweepCalls calls(op());
      calls.kill_at = k;
      UsePosixCalls use(calls);
      run_flow(h, op());
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ++g_figures.kills;
    if (k <= dry.calls) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << op().name << ", " << what;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << op().name << ", " << what;
    }
    each_old_or_new(written_files(h, op()), old(), dry.after, std::string(op().name) + ", " + what);
    expect_next_write_succeeds(h, op(), old(), dry.after, what);
  }
}

INSTANTIATE_TEST_SUITE_P(WriteOperations, FaultSweep,
                         ::testing::Range<std::size_t>(0, write_operations().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param_info) {
                           std::string name = write_operations()[param_info.param].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The figures of the sweep, for the record of what was tried.
class SweepFigures : public ::testing::Environment {
 public:
  void TearDown() override {
    if (g_figures.faults + g_figures.pairs + g_figures.kills == 0) return;
    std::printf("fault sweep: %d single faults, %d pairs of faults, %d kills\n", g_figures.faults,
                g_figures.pairs, g_figures.kills);
    for (const auto& [name, calls] : g_figures.calls) {
      std::printf("  %s: %d system calls\n", name.c_str(), calls);
    }
  }
};
const auto* const g_sweep_figures = ::testing::AddGlobalTestEnvironment(new SweepFigures);

}  // namespace
}  // namespace qv

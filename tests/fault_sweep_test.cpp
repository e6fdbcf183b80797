// The fault sweep: every write operation of the system, driven through its
// screen flow, meets a failure at each of its system calls in turn (a full
// disk, an I/O error), then two failures at every pair of calls, and is
// killed at the entry of each call, and meets a read-only, a full and an
// inode-full disk from each call on. Every time the written files must be
// the old bytes or the new ones (all old or all new once the next start has
// tidied the folder), the screen must say so when they are old and say that
// they may be new when the failure came too late to take them back, no
// replacement file may be left behind, the user's own hidden files beside
// them must survive, and the next write must succeed.
//
// Each write operation is one row of write_operations(): the files before,
// the files written, the keys typed and the flow that reads them, the
// message its screen shows when the write fails and the one it shows when
// the new bytes may be in place. A row's flow must write through the
// console's record files (so that its calls pass the seam), and its keys
// must end the flow's run at the screen after the write, or at the failure
// message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

#include "console/records/record_file.h"
#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "history/correction.h"
#include "indicators/rsi_screen.h"
#include "levels/spot_converter.h"
#include "main/program_state.h"
#include "marketdata/contract_entry.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"
#include "qvdata/qvdata_tool.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct WriteOperation {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;  // file name, bytes
  std::vector<std::string> written;                         // the files it writes, in turn
  std::string keys;                                         // typed until the write is done
  std::function<void(Console&, ProgramState&)> flow;        // the screen flow that writes
  std::string failure_message;   // on the screen (in a longer line) when the write fails
  std::string may_message;       // on the screen when it failed with the new bytes in place
  int write_begins_at_open = 1;  // the open to write one of `written` that begins the write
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
       "THE DAY WAS NOT RECORDED",
       "THE DAY MAY BE IN DM.ASC - CHECK IT"},
      // The first day of a new daily file: the append creates it.
      {"the day append to a new daily file",
       {{"CHM.ASC", ".685,.571\r\n"}},
       {"DM.ASC"},
       "C910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\r",
       [](Console& con, ProgramState& state) { run_data_entry(con, state, currency(1)); },
       "THE DAY WAS NOT RECORDED",
       "THE DAY MAY BE IN DM.ASC - CHECK IT",
       3},  // the first two opens create the file empty, before the day is typed
      // Written anew beside the old file, the mark gone, and renamed over it.
      {"the day append to a file ending in an end-of-file mark",
       {{"DM.ASC", kHistory + "\x1a"}, {"CHM.ASC", ".685,.571\r\n"}},
       {"DM.ASC"},
       "C910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\r",
       [](Console& con, ProgramState& state) { run_data_entry(con, state, currency(1)); },
       "THE DAY WAS NOT RECORDED",
       "THE DAY MAY BE IN DM.ASC - CHECK IT"},
      {"the contract replace",
       {{"CHM.ASC", ".7,.5\r\n"}},
       {"CHM.ASC"},
       "1\r.685\r.571\r\r",
       [](Console& con, ProgramState& state) { run_contract_highs_lows(con, state); },
       "CANNOT WRITE CHM.ASC - THE FILE IS UNCHANGED",
       "THE NEW PAIR MAY BE IN CHM.ASC - CHECK IT"},
      // The spot list's parameters, replaced once the list's headings are up;
      // the first key wait of the list ends the run.
      {"the spot list",
       {{"SPOT.ASC", "\"OLD\",1,.001,1\r\n"}},
       {"SPOT.ASC"},
       "2\rDM\r1.5\r20\r3\r",
       [](Console& con, ProgramState& state) { run_spot_converter(con, state.spot_commodity); },
       "CANNOT WRITE SPOT.ASC",
       "THE NEW LINES MAY BE IN SPOT.ASC - CHECK IT"},
      // A nine-day start of the relative strength index: the averages and
      // yesterday's index, replaced together on the results screen.
      {"the relative strength files",
       {{"DRSI.ASC", " 1             1 \r\n"}, {"DRSI1.ASC", "50\r\n"}},
       {"DRSI.ASC", "DRSI1.ASC"},
       "1\rN1\r30\r20\r10\r0\r15\r15\r0\r",
       [](Console& con, ProgramState&) { run_relative_strength(con); },
       "CANNOT WRITE",
       "THE NEW AVERAGES MAY BE IN DRSI.ASC - CHECK THEM"},
      // The daily update: the saved averages read, moved by the day and put
      // back together with the day's index.
      {"the relative strength daily update",
       {{"DRSI.ASC", " 6.666667      3.333333 \r\n"}, {"DRSI1.ASC", "66.66667\r\n"}},
       {"DRSI.ASC", "DRSI1.ASC"},
       "1\rN\r15\rU",
       [](Console& con, ProgramState&) { run_relative_strength(con); },
       "CANNOT WRITE",
       "THE NEW AVERAGES MAY BE IN DRSI.ASC - CHECK THEM"},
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
       "CANNOT ",  // the walk reads the daily file while it writes: READ or WRITE
       "THE NEW LINES MAY BE IN DM.ASC - CHECK IT"},
  };
  return ops;
}

// The calls of one run, noting where the write itself begins: the first
// open of a written file for writing, or the first replacement file.
class SweepCalls : public FaultyCalls {
 public:
  explicit SweepCalls(const WriteOperation& op)
      : files_(op.written), write_open_(op.write_begins_at_open) {}
  int open(const char* path, int flags, mode_t mode) override {
    const std::string name = fs::path(path).filename().string();
    const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
    if (write_from == 0 && writing &&
        std::find(files_.begin(), files_.end(), name) != files_.end() && --write_open_ == 0) {
      write_from = static_cast<int>(made.size()) + 1;
    }
    if (writing && ++write_opens >= refuse_write_opens_from && refuse_write_opens_from > 0) {
      made.push_back(SysCall::Open);
      errno = error;
      return -1;
    }
    return FaultyCalls::open(path, flags, mode);
  }
  int write_opens = 0;              // opens to write or create, so far
  int refuse_write_opens_from = 0;  // these fail with `error` from this one on; 0: none
  int mkstemp(char* pattern) override {
    if (write_from == 0 && write_open_ <= 1) write_from = static_cast<int>(made.size()) + 1;
    return FaultyCalls::mkstemp(pattern);
  }
  int write_from = 0;  // the number of the write's first call; 0 before it

 private:
  std::vector<std::string> files_;
  int write_open_;
};

// Hidden files the program left: all but the user's own.
std::vector<std::string> temp_files(const fs::path& dir, const std::vector<std::string>& users) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n[0] == '.' && std::find(users.begin(), users.end(), n) == users.end()) {
      names.push_back(n);
    }
  }
  return names;
}

// The user's own hidden files beside every file an operation touches:
// names close to the program's replacement files, none with its mark.
const char* const kUserSuffixes[] = {".backup", ".saved1", ".a1B2c3"};

std::vector<std::string> touched_names(const WriteOperation& op) {
  std::vector<std::string> names = op.written;
  for (const auto& [name, bytes] : op.before) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

Files user_files(const WriteOperation& op) {
  Files files;
  for (const std::string& name : touched_names(op)) {
    for (const char* suffix : kUserSuffixes) {
      files["." + name + suffix] = "the user's own copy of " + name + "\r\n";
    }
  }
  return files;
}

void set_up(Headless& h, const WriteOperation& op) {
  for (const auto& [name, bytes] : op.before) h.write_file(name, bytes);
  for (const auto& [name, bytes] : user_files(op)) h.write_file(name, bytes);
}

void expect_user_files_kept(const Headless& h, const WriteOperation& op, const std::string& what) {
  for (const auto& [name, bytes] : user_files(op)) {
    EXPECT_TRUE(h.file_exists(name) && h.read_file(name) == bytes)
        << op.name << ", " << what << ": the user's " << name << " did not survive";
  }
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
        row.find("INCOMPLETE") == std::string::npos &&
        row.find(" MAY BE IN ") == std::string::npos) {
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
  int refusals = 0;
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

// The hidden files the program left beside the data files.
std::vector<std::string> program_files(const Headless& h, const WriteOperation& op) {
  std::vector<std::string> users;
  for (const auto& [name, bytes] : user_files(op)) users.push_back(name);
  return temp_files(h.dir(), users);
}

// A file's lines without their line ends, blanks and marks, blank lines
// left out: what every reader of the file sees.
std::vector<std::string> lines_of(const std::string& bytes) {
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
}

std::map<std::string, std::vector<std::string>> seen_by_readers(const Files& files) {
  std::map<std::string, std::vector<std::string>> seen;
  for (const auto& [name, bytes] : files) seen[name] = lines_of(bytes);
  return seen;
}

// What the next start finds, once QVMAIN has tidied the data folder: all
// the written files old or all new (as every reader sees them; `exact`:
// byte for byte), none of the program's hidden files, the user's all there.
void expect_next_start_finds_old_or_new(Headless& h, const WriteOperation& op, const Files& old,
                                        const Files& after, bool exact, const std::string& what) {
  tidy_data_folder(h.dir(), rsi_file_pairs());
  const Files now = written_files(h, op);
  if (exact) {
    EXPECT_TRUE(now == old || now == after)
        << op.name << ", " << what << ": the files are neither all old nor all new";
  } else {
    const auto seen = seen_by_readers(now);
    EXPECT_TRUE(seen == seen_by_readers(old) || seen == seen_by_readers(after))
        << op.name << ", " << what << ": the files are neither all old nor all new";
  }
  EXPECT_EQ(program_files(h, op), std::vector<std::string>{}) << op.name << ", " << what;
  expect_user_files_kept(h, op, what);
}

// After any fault or kill the same operation, run again without one, must
// succeed and leave the new file and no replacement files.
void expect_next_write_succeeds(Headless& h, const WriteOperation& op, const Files& old,
                                const Files& after, const std::string& what) {
  h.console().abandon_files();
  // The old files back as the fault may have left them, so that the rerun's
  // result is comparable: for an append the new day once, not twice.
  tidy_data_folder(h.dir(), rsi_file_pairs());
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
  EXPECT_EQ(program_files(fresh, op), std::vector<std::string>{}) << op.name << ", " << what;
  expect_user_files_kept(fresh, op, what);
}

// The screen after a run that met faults: the old files with the failure
// named (the write's own message once the write has begun), or the new
// files with no failure or with the message that they may be new. With
// `one_fault`, the old files are never told as possibly new.
void expect_screen_tells_the_truth(const Headless& h, const WriteOperation& op, bool all_new,
                                   bool one_fault, bool write_begun, const std::string& where) {
  if (!all_new) {
    EXPECT_TRUE(screen_names_a_failure(h, op) || screen_shows(h, op.may_message)) << where << ":\n"
                                                                                  << h.text();
    if (one_fault) {
      EXPECT_FALSE(screen_shows(h, op.may_message)) << where << ":\n" << h.text();
      if (write_begun) {
        EXPECT_TRUE(screen_shows(h, op.failure_message)) << where << ":\n" << h.text();
      }
    }
  } else {
    EXPECT_TRUE(!screen_names_a_failure(h, op) || screen_shows(h, op.may_message)) << where << ":\n"
                                                                                   << h.text();
  }
}

class FaultSweep : public ::testing::TestWithParam<std::size_t> {
 protected:
  const WriteOperation& op() const { return write_operations()[GetParam()]; }
  Files old() const { return old_files(op()); }
};

// One fault at each call in turn: old bytes with the failure on the screen
// (the write's own message once the write has begun), or the new bytes and
// no failure or the message that they may be in place; never a replacement
// file left behind.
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
      const bool all_new = each_old_or_new(written_files(h, op()), old(), dry.after, where);
      expect_screen_tells_the_truth(h, op(), all_new, true, k >= dry.write_from, where);
      EXPECT_EQ(program_files(h, op()), std::vector<std::string>{}) << where;
      expect_next_start_finds_old_or_new(h, op(), old(), dry.after, true, what);
      expect_next_write_succeeds(h, op(), old(), dry.after, what);
    }
  }
}

// Two faults, at every pair of the write's calls: whatever the file then
// holds, every line in it is a whole line of the old file or of the new,
// once the next start has tidied the folder the files are all old or all
// new to every reader, and the next write succeeds.
TEST_P(FaultSweep, EveryPairOfCallsFailing) {
  const DryRun dry = dry_run(op());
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
        const bool all_new = written_files(h, op()) == dry.after;
        expect_screen_tells_the_truth(h, op(), all_new, false, true,
                                      std::string(op().name) + ", " + what);
        expect_next_start_finds_old_or_new(h, op(), old(), dry.after, false, what);
        expect_next_write_succeeds(h, op(), old(), dry.after, what);
      }
    }
  }
}

// The process killed at the entry of each call (and once after the last):
// the file is the old bytes or the new, the next start finishes or clears
// away what the killed one left, and the next write succeeds.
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
    expect_next_start_finds_old_or_new(h, op(), old(), dry.after, true, what);
    expect_next_write_succeeds(h, op(), old(), dry.after, what);
  }
}

// A disk that refuses from one call on what a read-only, a full or an
// inode-full disk refuses: opens to write or create, new files, writes.
// The files stay old with the failure named, or are new with no failure.
TEST_P(FaultSweep, ADiskThatRefusesFromOneCallOn) {
  struct Refusal {
    const char* disk;
    int error;
    bool opens;    // opens to write or create fail
    SysCall kind;  // and so do the calls of this kind
  };
  const Refusal refusals[] = {
      {"read-only", EROFS, true, SysCall::Mkstemp},
      {"full", ENOSPC, false, SysCall::Pwrite},
      {"full", ENOSPC, false, SysCall::Mkstemp},
      {"inode-full", ENOSPC, true, SysCall::Mkstemp},
      {"over its quota", EDQUOT, false, SysCall::Pwrite},
      {"over its quota", EDQUOT, true, SysCall::Mkstemp},
  };
  const DryRun dry = dry_run(op());
  SweepCalls counted(op());
  {
    Headless h;
    set_up(h, op());
    UsePosixCalls use(counted);
    run_flow(h, op());
  }
  for (const Refusal& r : refusals) {
    const int of_kind =
        static_cast<int>(std::count(counted.made.begin(), counted.made.end(), r.kind));
    const int from_max = std::max(of_kind, r.opens ? counted.write_opens : 0);
    for (int from = 1; from <= from_max; ++from) {
      const std::string what = std::string("a ") + r.disk + " disk (" + std::strerror(r.error) +
                               ") from " + sys_call_name(r.kind) + (r.opens ? " and open" : "") +
                               " " + std::to_string(from) + " on";
      Headless h;
      set_up(h, op());
      SweepCalls calls(op());
      calls.error = r.error;
      calls.fail_kind = true;
      calls.kind = r.kind;
      calls.kind_from = from;
      if (r.opens) calls.refuse_write_opens_from = from;
      {
        UsePosixCalls use(calls);
        run_flow(h, op());
      }
      ++g_figures.refusals;
      const std::string where = std::string(op().name) + ", " + what;
      const bool all_new = each_old_or_new(written_files(h, op()), old(), dry.after, where);
      expect_screen_tells_the_truth(h, op(), all_new, true, false, where);
      EXPECT_EQ(program_files(h, op()), std::vector<std::string>{}) << where;
      expect_next_start_finds_old_or_new(h, op(), old(), dry.after, true, what);
      expect_next_write_succeeds(h, op(), old(), dry.after, what);
    }
  }
}

// What the user set up around a file the operation writes stays as it was:
// a symbolic link stays a link and its target, in another folder, is
// written there; a file whose mode lets no one write it is refused by that
// mode (the sweep runs as root, who could write it), the message says why
// and every written file stays old; a mode and an owner are kept; a file
// with a second name is written in place of both names, or refused with a
// message and both left old.
TEST_P(FaultSweep, KeepsWhatTheUserSetUp) {
  const DryRun dry = dry_run(op());
  const Files before(op().before.begin(), op().before.end());
  for (const std::string& file : op().written) {
    if (!before.count(file)) continue;  // made by the operation: nothing set up around it
    const std::string what = std::string(op().name) + ", " + file;
    {
      Headless h;
      set_up(h, op());
      fs::create_directory(h.dir() / "real");
      fs::rename(h.dir() / file, h.dir() / "real" / file);
      fs::create_symlink(fs::path("real") / file, h.dir() / file);
      run_flow(h, op());
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(h.dir() / file))) << what << ": a link";
      EXPECT_EQ(read_file_bytes(h.dir() / "real" / file), dry.after.at(file)) << what << ": a link";
      EXPECT_FALSE(screen_names_a_failure(h, op())) << what << ": a link\n" << h.text();
      EXPECT_EQ(program_files(h, op()), std::vector<std::string>{}) << what << ": a link";
      EXPECT_EQ(temp_files(h.dir() / "real", {}), std::vector<std::string>{}) << what << ": a link";
      expect_user_files_kept(h, op(), what + ": a link");
    }
    for (mode_t mode : {mode_t{0444}, mode_t{0640}}) {
      Headless h;
      set_up(h, op());
      const fs::path path = h.dir() / file;
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      const bool given_away = ::chown(path.c_str(), 4321, 4321) == 0;  // where this may
      run_flow(h, op());
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << what;
      if (given_away) {
        EXPECT_EQ(st.st_uid, 4321u) << what;
        EXPECT_EQ(st.st_gid, 4321u) << what;
      }
      if (mode == 0444) {
        EXPECT_EQ(written_files(h, op()), old()) << what << ": write-protected";
        EXPECT_TRUE(screen_shows(h, "CANNOT WRITE " + file + " - IT IS WRITE-PROTECTED"))
            << what << ":\n"
            << h.text();
      } else {
        EXPECT_EQ(written_files(h, op()), dry.after) << what;
      }
      EXPECT_EQ(program_files(h, op()), std::vector<std::string>{}) << what;
    }
    {
      Headless h;
      set_up(h, op());
      fs::create_hard_link(h.dir() / file, h.dir() / "SECOND.NAME");
      run_flow(h, op());
      const std::string now = h.read_file(file);
      EXPECT_EQ(h.read_file("SECOND.NAME"), now) << what << ": the two names part";
      if (written_files(h, op()) == old()) {
        EXPECT_TRUE(screen_shows(h, "CANNOT WRITE " + file + " - IT HAS HARD LINKS"))
            << what << ":\n"
            << h.text();
      } else {
        EXPECT_EQ(written_files(h, op()), dry.after) << what << ": hard-linked";
      }
      EXPECT_EQ(program_files(h, op()), std::vector<std::string>{}) << what;
    }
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

// The import into a daily file, killed at no call: the user's own hidden
// files beside the daily file and the CSV survive it, whether the daily
// file is new or had days, and nothing of the program's is left.
TEST(ImportBesideUserFiles, TheUsersHiddenFilesSurvive) {
  struct Case {
    const char* name;
    const char* daily;  // null: no daily file yet
  };
  const Case cases[] = {
      {"into a new daily file", nullptr},
      {"into a daily file with days", "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"},
      {"into a daily file ending in a mark", "910611,.6522,.6561,.6501,.6544,23000,66000\r\n\x1a"}};
  for (const Case& c : cases) {
    Headless h;
    if (c.daily) h.write_file("DM.ASC", c.daily);
    h.write_file(
        "IN.CSV",
        "date,open,high,low,close,volume,oi\n1991-06-12,.6544,.6581,.6522,.657,24561,67890\n");
    Files users;
    for (const char* name : {"DM.ASC", "IN.CSV"}) {
      for (const char* suffix : kUserSuffixes) {
        users[std::string(".") + name + suffix] = std::string("the user's own ") + name;
      }
    }
    for (const auto& [name, bytes] : users) h.write_file(name, bytes);
    const std::string dir = h.dir().string();
    const std::string csv = (h.dir() / "IN.CSV").string();
    const char* argv[] = {"qvdata", "--dir", dir.c_str(), "import", "dm", csv.c_str()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(data::run_qvdata(6, argv, out, err), 0) << c.name;
    std::fclose(out);
    std::fclose(err);
    EXPECT_NE(h.read_file("DM.ASC").find("910612,"), std::string::npos) << c.name;
    for (const auto& [name, bytes] : users) {
      EXPECT_TRUE(h.file_exists(name) && h.read_file(name) == bytes) << c.name << ": " << name;
    }
    std::vector<std::string> names;
    for (const auto& [name, bytes] : users) names.push_back(name);
    EXPECT_EQ(temp_files(h.dir(), names), std::vector<std::string>{}) << c.name;
  }
}

// The figures of the sweep, for the record of what was tried.
class SweepFigures : public ::testing::Environment {
 public:
  void TearDown() override {
    if (g_figures.faults + g_figures.pairs + g_figures.kills + g_figures.refusals == 0) return;
    std::printf("fault sweep: %d single faults, %d pairs of faults, %d kills, %d refusing disks\n",
                g_figures.faults, g_figures.pairs, g_figures.kills, g_figures.refusals);
    for (const auto& [name, calls] : g_figures.calls) {
      std::printf("  %s: %d system calls\n", name.c_str(), calls);
    }
  }
};
const auto* const g_sweep_figures = ::testing::AddGlobalTestEnvironment(new SweepFigures);

}  // namespace
}  // namespace qv

// The rebuild of a daily file from the correction's temporary file: the
// lines it writes, the failures that leave the daily file as it was, and a
// correction run killed at each of its system calls, which must leave the
// daily file old or new and never missing or mixed.
#include "history/daily_rebuild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "console/records/file_size_limit.h"
#include "console/records/number_format.h"
#include "console/testing/headless.h"
#include "history/correction.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct RebuildCase {
  const char* what;
  const char* temp;
  const char* rebuilt;
};

TEST(Rebuild, WritesEveryRecordOfTheTemporaryFileInTheDailyFilesForm) {
  static const RebuildCase kCases[] = {
      {"lines as the program writes them",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n910613,65.43,65.9,65.1,65.5,24561,1\r\n",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n910613,65.43,65.9,65.1,65.5,24561,1\r\n"},
      {"edited by hand: blanks, LF alone, trailing zeros, no last line end",
       "910612, .6544 ,.6581,.6522,.6570,150000,67890\n910613,1.80,2,0,-1,0,7",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n910613,1.8,2,0,-1,0,7\r\n"},
      {"values taken in order across lines", "910612,.6544,.6581\r\n.6522,.657,150000,67890\r\n",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n"},
      {"two days on one line, then one over three lines",
       "910612,.6544,.6581,.6522,.657,150000,67890,910613,.6,.7,.5,.65,1,2\r\n910614,1\r\n2,3,"
       "4\r\n5,6\r\n",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n910613,.6,.7,.5,.65,1,2\r\n"
       "910614,1,2,3,4,5,6\r\n"},
      {"hand-typed zeros, a plus and signed zeros",
       "910612,0.6544,+.6581,.65220,065.70,0150000,-0\r\n910613,.6,.7,.5,.65,-0.0,+0\n",
       "910612,.6544,.6581,.6522,65.7,150000,0\r\n910613,.6,.7,.5,.65,0,0\r\n"},
      {"an end-of-file mark", "910612,.6544,.6581,.6522,.657,150000,67890\r\n\x1a",
       "910612,.6544,.6581,.6522,.657,150000,67890\r\n"},
      {"an empty temporary file", "", ""},
  };
  for (const RebuildCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Headless h;
    h.write_file("DM.ASC", "900101,1,1,1,1,1,1\r\n");
    h.write_file("DM2.ASC", c.temp);
    ASSERT_TRUE(h.run([&] { rebuild_daily_file(h.console(), "DM2.ASC", "DM.ASC"); }));
    EXPECT_EQ(h.read_file("DM.ASC"), c.rebuilt);
    EXPECT_EQ(h.read_file("DM2.ASC"), c.temp);  // the temporary file stays as it was
    EXPECT_EQ(files_in(h.dir()), (std::set<std::string>{"DM.ASC", "DM2.ASC"}));
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_FALSE(h.console().is_open(2));
  }
}

// A long temporary file of values in and out of file form (trailing and
// leading zeros, signs, exponents, empty values, the decades where 7 digits
// do not read back alike), separated every way a hand edit may leave them:
// the rebuilt lines are the values read one by one and written in file form
// by the exact digits.
TEST(Rebuild, RandomValuesComeOutAsTheExactFileFormOfWhatWasRead) {
  std::mt19937 gen(4711);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  auto token = [&]() -> std::string {
    char buf[48];
    const int a = pick(100000);
    const int b = pick(10000);
    switch (pick(8)) {
      case 0: std::snprintf(buf, sizeof buf, "%d", 900101 + a); break;
      case 1: std::snprintf(buf, sizeof buf, ".%d", 5000 + b % 5000); break;
      case 2: std::snprintf(buf, sizeof buf, ".%d0", 5000 + b % 5000); break;
      case 3:
        std::snprintf(buf, sizeof buf, "%c%d.%d", a % 2 ? '+' : '-', a % 1000, b % 100);
        break;
      case 4: buf[0] = '\0'; break;
      case 5: std::snprintf(buf, sizeof buf, "%dE%c%d", a % 4, b % 2 ? '-' : '+', b % 39); break;
      case 6: std::snprintf(buf, sizeof buf, "0.000%d%d", 100 + a % 900, b); break;
      default:
        std::snprintf(buf, sizeof buf, "%.9g",
                      std::bit_cast<float>(static_cast<std::uint32_t>(gen()) & 0x7effffffu));
    }
    return buf;
  };
  std::string temp;
  std::string expected;
  for (int day = 0; day < 20000; ++day) {
    std::string line;
    std::string before;  // the token in front: an empty value needs a comma after it
    for (int v = 0; v < 7; ++v) {
      std::string t = token();
      while (v == 6 && t.empty()) t = token();  // a line end would pass over an empty value
      const std::optional<float> x = parse_file_number(t);
      ASSERT_TRUE(x.has_value()) << t;
      if (v > 0) line += ',';
      line += format_file_exact(*x);
      if (v > 0) {
        const int sep = before.empty() ? 0 : pick(10);
        temp += sep == 1 ? "\n" : (sep == 2 ? " , " : ",");
      }
      temp += t;
      before = t;
    }
    expected += line;
    expected += "\r\n";
    temp += pick(4) == 0 ? "\n" : "\r\n";
  }
  Headless h;
  h.write_file("DM2.ASC", temp);
  ASSERT_TRUE(h.run([&] { rebuild_daily_file(h.console(), "DM2.ASC", "DM.ASC"); }));
  EXPECT_TRUE(h.read_file("DM.ASC") == expected);
}

TEST(Rebuild, ADailyFileThatIsNotThereYetIsWritten) {
  Headless h;
  h.write_file("JY2.asc", "910612,.7388,.7412,.737,.7401,100000,45000\r\n");
  ASSERT_TRUE(h.run([&] { rebuild_daily_file(h.console(), "JY2.asc", "JY.ASC"); }));
  EXPECT_EQ(h.read_file("JY.ASC"), "910612,.7388,.7412,.737,.7401,100000,45000\r\n");
}

struct FailureCase {
  const char* what;
  const char* temp;  // nullptr: no temporary file
  long disk_bytes;   // 0: no limit
  Failure failure;
  const char* file;
};

TEST(Rebuild, AFailureLeavesTheDailyFileWholeAndNoFileOpen) {
  const std::string old_daily =
      "900101,.6,.61,.59,.605,1000,2000\r\n900102,.6,.61,.59,.605,1000,2000\r\n";
  std::string long_temp;
  for (int i = 0; i < 2000; ++i) long_temp += "910612,.6544,.6581,.6522,.657,150000,67890\r\n";
  const FailureCase kCases[] = {
      {"no temporary file", nullptr, 0, Failure::FileNotFound, "DM2.ASC"},
      {"a value that is not a number", "910612,.6544,x,.6522,.657,1,2\r\n", 0, Failure::BadValue,
       "DM2.ASC"},
      {"a value in quotes", "910612,.6544,\".6581\",.6522,.657,1,2\r\n", 0, Failure::BadValue,
       "DM2.ASC"},
      {"a last record cut short", "910612,.6544,.6581\r\n", 0, Failure::ReadPastEnd, "DM2.ASC"},
      {"a full disk", long_temp.c_str(), 4096, Failure::CannotWrite, "DM.ASC"},
  };
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Headless h;
    h.write_file("DM.ASC", old_daily);
    if (c.temp) h.write_file("DM2.ASC", c.temp);
    std::optional<ConsoleError> failed;
    h.run([&] {
      std::optional<FileSizeLimit> disk;
      if (c.disk_bytes) disk.emplace(c.disk_bytes);
      try {
        rebuild_daily_file(h.console(), "DM2.ASC", "DM.ASC");
      } catch (const ConsoleError& err) {
        failed = err;
      }
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->failure(), c.failure);
    EXPECT_EQ(failed->name(), c.file);
    EXPECT_EQ(h.read_file("DM.ASC"), old_daily);
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_FALSE(h.console().is_open(2));
    std::set<std::string> left = files_in(h.dir());
    left.erase("DM2.ASC");
    EXPECT_EQ(left, std::set<std::string>{"DM.ASC"});  // no half-written replacement
  }
}

// Runs `work` in a child process that is killed on entering its `k`-th
// system call (k counts from 1). Returns true when the child finished its
// work before that call.
bool finished_before_syscall(int k, const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    work();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at the raise
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entries = 0;
  bool inside = false;
  int pass_signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal);
    pass_signal = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) return true;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_signal = WSTOPSIG(status);
      continue;
    }
    inside = !inside;
    if (inside && ++entries == k) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
  }
}

TEST(Rebuild, ACorrectionRunKilledAtAnySystemCallLeavesTheDailyFileOldOrNew) {
  const std::string old_daily =
      "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
      "910613,.6544,.6581,.6522,.657,24561,67900\n"  // LF alone, as edited by hand
      "910614,.6601,.6650,.6590,.6630,30000,68000\r\n";
  // The HIGH of the second day corrected to .6612, the other days confirmed.
  const std::string keys =
      "1\r" + std::string(8, '\r') + "\r\r.6612\r\r\r\r\r\r" + std::string(8, '\r');
  const std::string new_daily =
      "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
      "910613,.6544,.6612,.6522,.657,24561,67900\r\n"
      "910614,.6601,.665,.659,.663,30000,68000\r\n";

  auto correction_run = [&](Headless& h) {
    return [&h] {
      SharedRecords state;
      h.run([&] { run_correction(h.console(), state); });
    };
  };
  {
    Headless h(keys);
    h.write_file("DM.ASC", old_daily);
    correction_run(h)();
    ASSERT_EQ(h.read_file("DM.ASC"), new_daily);
  }

  int kills = 0;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 100000) << "the run never finished";
    Headless h(keys);
    h.write_file("DM.ASC", old_daily);
    const bool finished = finished_before_syscall(k, correction_run(h));
    const std::string daily = h.read_file("DM.ASC");
    ASSERT_TRUE(daily == old_daily || daily == new_daily)
        << "killed at system call " << k << ", DM.ASC holds:\n"
        << daily;
    const std::string temp = h.read_file("DM2.ASC");
    // The temporary file holds the days confirmed so far.
    ASSERT_TRUE(new_daily.starts_with(temp)) << "killed at system call " << k;
    if (finished) {
      EXPECT_EQ(daily, new_daily);
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace qv

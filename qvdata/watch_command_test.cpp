// qvdata watch: watches that fire once (a level once a period) across
// repeated checks, the watch file refused with its line when written badly
// by hand, failures that write nothing, and the file whole after two
// commands at once or a kill at any step of its replacement.
#include "qvdata/watch_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/records/file_lock.h"
#include "console/testing/posix_faults.h"
#include "qvdata/qvdata_test_support.h"
#include "qvdata/watch_file.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Runs the watch commands on a scratch folder that each test fills with its own daily files.
// Results are judged by exit status, printed text and the bytes of the watch file.
class Watches : public test::ScratchFolderTest {
 protected:
  Watches() : ScratchFolderTest("qvdata-watch") {}
  // Replaces the whole file. Binary mode keeps the "\r\n" line ends exactly as written here, which
  // the byte comparisons below rely on.
  void write_file(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream f(dir / name, std::ios::binary);
    for (const std::string& l : lines) f << l << "\r\n";
  }
  // Appends to DM.ASC, so the line added last becomes the newest day, the one a check looks at.
  void add_day(const std::string& line) {
    std::ofstream f(dir / "DM.ASC", std::ios::binary | std::ios::app);
    f << line << "\r\n";
  }
  Outcome watch(std::vector<std::string> args) {
    args.insert(args.begin(), "watch");
    return test::run_in(dir, std::move(args));
  }
  // The file's exact bytes, to compare before and after a command; a file that is not there reads
  // as empty.
  std::string watch_file() {
    std::ifstream f(dir / kWatchFile, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(Watches, APriceFiresOnceAndIsKeptAsFired) {
  write_file("DM.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  ASSERT_EQ(watch({"add", "DM", "above", "66.30"}).status, 0);  // points: .6630
  ASSERT_EQ(watch({"add", "DM", "touch", ".6590"}).status, 0);
  ASSERT_EQ(watch({"add", "DM", "below", ".6625"}).status, 0);
  // The day settles at .662 with a range of .658 to .665. Watch 1 wants more than .663 and stays
  // quiet, .659 lies within the range, and .662 is below .6625, so watches 2 and 3 fire.
  const Outcome first = watch({"check"});
  EXPECT_EQ(first.status, kWatchesFired) << first.err;
  EXPECT_EQ(first.out,
            "watch 2 fired: D MARK touch .659, range .658 to .665 on 2027-01-04\n"
            "watch 3 fired: D MARK below .6625, settled .662 on 2027-01-04\n");
  // Checked again, the same day or a later one: fired watches stay fired.
  const Outcome again = watch({"check"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  // This day's range of .65 to .67 takes in .659 again, so only the rule that a price fires once
  // keeps watch 2 silent. The settle of .664 is now above .663, and watch 1 fires.
  add_day("270105,.6620,.6700,.6500,.6640,100,200");
  const Outcome next = watch({"check"});
  EXPECT_EQ(next.status, kWatchesFired);
  EXPECT_EQ(next.out, "watch 1 fired: D MARK above 66.3, settled .664 on 2027-01-05\n");
  // The list shows the price as it was typed, 66.3, though it was compared as .663.
  EXPECT_EQ(watch({"list"}).out,
            "1  D MARK above 66.3  fired 270105\n"
            "2  D MARK touch .659  fired 270104\n"
            "3  D MARK below .6625  fired 270104\n");
}

TEST_F(Watches, ALevelFiresOnceAPeriod) {
  // The week of 2026-12-28 makes the classic R1 .674667 for the next week.
  write_file("DM.ASC",
             {"261228,.6500,.6600,.6400,.6550,100,200", "261231,.6650,.6700,.6600,.6620,100,200"});
  // The two December days make one week: high .67, low .64, last settle .662. The pivot is (.67 +
  // .64 + .662) / 3 = .657333, and the classic R1 is twice that less the low, 1.314667 - .64 =
  // .674667.
  ASSERT_EQ(watch({"add", "DM", "touch", "r1", "--method", "classic", "--period", "week"}).status,
            0);
  // The high of .67 stops short of .674667.
  add_day("270104,.6620,.6700,.6610,.6690,100,200");  // below R1
  EXPECT_EQ(watch({"check"}).status, 0);
  add_day("270105,.6690,.6750,.6680,.6700,100,200");  // reaches it
  const Outcome fired = watch({"check"});
  EXPECT_EQ(fired.status, kWatchesFired);
  EXPECT_EQ(fired.out,
            "watch 1 fired: D MARK touch classic week r1 0.674667, range .668 to .675 on "
            "2027-01-05\n");
  // The range of .669 to .676 holds R1 once more, so silence here comes from the period rule and
  // not from the price.
  add_day("270106,.6700,.6760,.6690,.6700,100,200");  // again, the same week
  EXPECT_EQ(watch({"check"}).status, 0);
  // The next week, with its own levels: H .676, L .661, C .67 make R1 .677.
  add_day("270111,.6700,.6760,.6690,.6750,100,200");
  // The pivot is now (.676 + .661 + .67) / 3 = .669 and R1 is 1.338 - .661 = .677. A new week
  // allows the watch to fire, but the high of .676 does not reach the new level; the old .674667
  // would have been touched.
  EXPECT_EQ(watch({"check"}).status, 0);
  add_day("270112,.6750,.6780,.6740,.6750,100,200");
  // The range of .674 to .678 takes in .677, so the watch fires a second time, in its second week.
  EXPECT_EQ(watch({"check"}).status, kWatchesFired);
  EXPECT_NE(watch({"list"}).out.find("fired 270112, again next week"), std::string::npos);
}

// One bad line makes the whole file refused: the good lines beside it are neither listed nor
// checked, and no command rewrites the file.
TEST_F(Watches, AHandDamagedFileIsRefusedWithItsLine) {
  write_file("DM.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  const Case kCases[] = {
      {{"1,DM,above,.66,-,-,-", "2,DM,above,.66,-,-"},
       "WATCHES.ASC line 2: the watch has 6 of its 7 values"},
      {{"1,DM,above,.66,-,-,-,x", "2,DM,above,.66,-,-,-"},
       "WATCHES.ASC line 1: the watch has more than its 7 values"},
      {{"1,DM,over,.66,-,-,-"}, "WATCHES.ASC line 1: the condition 'over' is not above, below"},
      {{"1,XX,above,.66,-,-,-"}, "WATCHES.ASC line 1: no currency 'XX'"},
      {{"1,DM,above,6x,-,-,-"}, "WATCHES.ASC line 1: the price '6x' is not a number"},
      {{"1,DM,above,p,camarilla,day,-"},
       "WATCHES.ASC line 1: the camarilla method gives no level 'p'"},
      {{"1,DM,above,r1,classic,year,-"}, "WATCHES.ASC line 1: the period 'year' is not day"},
      {{"1,DM,above,.66,-,-,-", "", "1,DM,below,.66,-,-,-"},
       "WATCHES.ASC line 3: a second watch numbered 1"},
      {{"1.5,DM,above,.66,-,-,-"}, "WATCHES.ASC line 1: the watch number '1.5'"},
      {{"1,DM,above,.66,-,-,991399"}, "WATCHES.ASC line 1: the day fired '991399' is not a day"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    write_file(kWatchFile, c.lines);
    const std::string before = watch_file();
    for (const char* sub : {"list", "check"}) {
      const Outcome o = watch({sub});
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.out, "");
      // Only the start of the message is compared, so its tail may change; the count below still
      // holds it to one line.
      EXPECT_EQ(o.err.rfind(std::string("qvdata: ") + c.message, 0), 0u) << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    }
    // This add is a good command in itself and fails only because it must read the old watches
    // before it can write.
    EXPECT_EQ(watch({"add", "DM", "above", "1"}).status, 1);
    EXPECT_EQ(watch_file(), before);
  }
}

// Status 2 stands for a command line that is not taken, 1 for a good command that could not be
// done. Neither may create the watch file.
TEST_F(Watches, FailuresWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Only SF has a daily file, so the case with DM fails for want of one and the SF cases fail for
  // the reason they name.
  write_file("SF.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  const Case kCases[] = {
      {{"add", "DM", "above", "1"}, 1, "qvdata: DM.ASC: no such daily file in"},
      {{"add", "SF", "beside", "1"}, 2, "qvdata: watch add takes above, below or touch"},
      {{"add", "SF", "above", "r5"}, 2, "qvdata: watch add takes a price or a level"},
      {{"add", "SF", "below", "0"}, 2, "qvdata: watch add takes a price above 0, not '0'"},
      {{"add", "SF", "below", "-1"}, 2, "qvdata: watch add takes a price above 0, not '-1'"},
      {{"add", "SF", "above", "p", "--method", "camarilla"},
       2,
       "qvdata: the camarilla method gives no level 'p'"},
      {{"add", "SF", "above", "1", "--period", "week"},
       2,
       "qvdata: --method and --period go with a level"},
      {{"remove", "4"}, 1, "qvdata: WATCHES.ASC: no watch 4"},
      {{"sleep"}, 2, "qvdata: unknown command 'sleep'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const Outcome o = watch(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o.err;
    EXPECT_FALSE(fs::exists(dir / kWatchFile));
  }
  const Outcome no_folder = test::run_in(dir / "gone", {"watch", "list"});
  EXPECT_EQ(no_folder.status, 1);
  EXPECT_NE(no_folder.err.find("gone': no such folder\n"), std::string::npos) << no_folder.err;
  // A file without a day yet has nothing to try a watch on.
  write_file("CD.ASC", {});
  // The empty CD.ASC is enough for add, which asks only that the file exists; check then finds no
  // newest day and passes the watch over.
  ASSERT_EQ(watch({"add", "CD", "above", ".1"}).status, 0);
  EXPECT_EQ(watch({"check"}).status, 0);
  ASSERT_EQ(watch({"remove", "1"}).status, 0);
  // A check whose currency's file has gone marks nothing as fired.
  ASSERT_EQ(watch({"add", "SF", "above", ".1"}).status, 0);
  // The settle of .662 is above both prices, so both watches would fire if the daily file could
  // still be read.
  ASSERT_EQ(watch({"add", "SF", "above", ".2"}).status, 0);
  const std::string before = watch_file();
  fs::remove(dir / "SF.ASC");
  const Outcome gone = watch({"check"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(watch_file(), before);
}

// Many watch commands at once, each in a process of its own: each one adds
// its watch or is refused at once, told the file is being written, and
// every watch said added is in the file.
TEST_F(Watches, CommandsAtOnceLoseNoWatch) {
  write_file("DM.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  ASSERT_EQ(watch({"add", "DM", "above", ".1"}).status, 0);
  // The children are real processes, since the lock has to hold between programs. Watch 1 is added
  // beforehand, so they all start from a file that exists.
  constexpr int kCommands = 12;
  std::vector<pid_t> children;
  for (int i = 0; i < kCommands; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child reports through its exit status, as a failed expectation in it would not reach
      // the parent: 0 for added, 1 for refused with the right message, 9 for anything else. It
      // leaves by _exit so that it does not carry on with the parent's test run.
      const Outcome o = watch({"add", "DM", "above", std::to_string(i + 2)});
      const bool refused =
          o.err == "qvdata: WATCHES.ASC is being written by another QUOVANT program\n";
      ::_exit(o.status == 0 && o.err.empty() ? 0 : o.status == 1 && refused ? 1 : 9);
    }
    children.push_back(pid);
  }
  int added = 0;
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 9) << "neither added nor refused";
    // How many get through depends on timing, so the successes are counted and the file is held to
    // that count.
    added += WEXITSTATUS(status) == 0;
  }
  const Outcome list = watch({"list"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1 + added) << list.out;
  // Each add takes the highest number plus one under the lock, so the numbers run from 1 to 1 +
  // added without a gap or a repeat.
  for (int n = 1; n <= 1 + added; ++n) {
    EXPECT_NE(list.out.find(std::to_string(n) + "  D MARK above "), std::string::npos) << n;
  }
}

// While another program writes the watch file, a watch command is refused
// at once and writes nothing.
TEST_F(Watches, AWatchFileBeingWrittenIsRefused) {
  write_file("DM.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  ASSERT_EQ(watch({"add", "DM", "above", ".1"}).status, 0);
  const std::string before = watch_file();
  // Two pipes set the order: a byte on `ready` says that the child holds the lock, and a byte on
  // `done` lets it go.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Held in another process until its _exit, the way a second program would hold it.
    const WriteLock held = WriteLock::take(dir, kWatchFile, Holder::Qvdata);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has the lock; without this wait the commands below could run before it
  // was taken.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // These are the three commands that write. Check is refused as well, though it does not yet know
  // whether any watch will fire, because it takes the lock before it reads.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "DM", "below", ".9"}, {"remove", "1"}, {"check"}}) {
    const Outcome o = watch(args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "qvdata: WATCHES.ASC is being written by another QUOVANT program\n");
  }
  EXPECT_EQ(watch({"list"}).status, 0);  // reading goes on
  (void)!::write(done[1], &c, 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(watch_file(), before);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// A watch added by a process killed at each of its system calls in turn:
// the file then holds the old watches or the new ones, never less, and the
// next command reads it.
TEST_F(Watches, AKillDuringTheReplacementLeavesOldOrNew) {
  write_file("DM.ASC", {"270104,.6600,.6650,.6580,.6620,100,200"});
  ASSERT_EQ(watch({"add", "DM", "above", ".5"}).status, 0);
  const std::string old_file = watch_file();
  int calls = 0;
  {
    // A first run without a kill counts the system calls that one add makes and leaves the file
    // that a finished add should give. The inner block ends the counting before anything else is
    // run.
    FaultyCalls dry;
    const UsePosixCalls use(dry);
    ASSERT_EQ(watch({"add", "DM", "below", ".7"}).status, 0);
    calls = static_cast<int>(dry.made.size());
  }
  const std::string new_file = watch_file();
  ASSERT_NE(new_file, old_file);
  // Guards against a count so low that the loop below would try next to nothing.
  ASSERT_GT(calls, 3);
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("killed at call " + std::to_string(k));
    // Puts the old file back by hand for each round. It must match the tool's own output byte for
    // byte, which the next line checks, or the comparison with `old_file` would mean nothing.
    write_file(kWatchFile, {"1,DM,above,.5,-,-,-"});
    ASSERT_EQ(watch_file(), old_file);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultyCalls calls_here;
      // Only the child is killed, at its call number k, so over the rounds the add is cut off at
      // each call counted in the first run.
      calls_here.kill_at = k;
      const UsePosixCalls use(calls_here);
      watch({"add", "DM", "below", ".7"});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that reached its _exit would show that the kill never came and that this round
    // tested nothing.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::string now = watch_file();
    EXPECT_TRUE(now == old_file || now == new_file) << now;
    const Outcome list = watch({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // A killed process cannot tidy up after itself, so this add shows that whatever it left behind
    // does not stop the next writer.
    EXPECT_EQ(watch({"add", "DM", "touch", ".6"}).status, 0);
  }
}

}  // namespace
}  // namespace qv::data

// Two QUOVANT programs writing one data file (a daily file, a contract
// file, the R.S.I. pair): one of them (a process of its own) holds the file
// in the middle of its write, the other tries its own write meanwhile. The
// second is refused, told who holds the file, and writes nothing; when the
// first is done the second's write goes through, and no day of either is
// lost. The lock goes with its holder: a holder
// killed in the middle leaves the file free. A change from outside QUOVANT
// while a correction is open is never written over by its rebuild.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/records/posix_calls.h"
#include "console/testing/headless.h"
#include "history/correction.h"
#include "indicators/rsi_screen.h"
#include "main/program_state.h"
#include "marketdata/contract_entry.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"
#include "qvdata/qvdata_tool.h"

namespace qv {
namespace {

const std::string kDays =
    "910610,.6500,.6561,.6501,.6544,23000,66000\r\n"
    "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
    "910612,.6544,.6581,.6522,.657,24561,67890\r\n";
const char kCsvHeader[] = "date,open,high,low,close,volume,oi\n";

// The lines of `text` that are days.
int days_in(const std::string& text) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

// A pipe's byte from one process to the other: nothing waits by sleeping.
struct Signal {
  int fd[2] = {-1, -1};
  Signal() { EXPECT_EQ(::pipe(fd), 0); }
  ~Signal() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  void give() const {
    const char c = 'x';
    EXPECT_EQ(::write(fd[1], &c, 1), 1);
  }
  // False when the other side ended without giving it.
  bool wait() const {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1;
  }
  void keep_reading_end() {
    ::close(fd[1]);
    fd[1] = -1;
  }
};

// The system calls of a writer that stops at the sync of its new bytes,
// with the file in hand, until it is let go on.
class StopAtSync : public PosixCalls {
 public:
  StopAtSync(const Signal& there, const Signal& go) : there_(there), go_(go) {}
  int fsync(int fd) override {
    if (!stopped_) {
      stopped_ = true;
      there_.give();
      go_.wait();
    }
    return PosixCalls::fsync(fd);
  }

 private:
  const Signal& there_;
  const Signal& go_;
  bool stopped_ = false;
};

// A writer of one kind, as one QUOVANT program runs it on the folder of `h`.
struct Writer {
  const char* what;
  bool stops_at_sync;  // else where it calls `stop`
  // Runs the write; `stop` is called where the writer holds the file in
  // the middle of its write. What the writer said: the screen, or qvdata's
  // standard error; and whether the write was done.
  std::function<bool(Headless&, const std::function<void()>& stop, std::string& said)> run;
};

std::string read_all(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

bool import_days(Headless& h, const std::string& csv_name, std::string& said) {
  const std::string dir = h.dir().string();
  const std::string csv = (h.dir() / csv_name).string();
  const char* argv[] = {"qvdata", "--dir", dir.c_str(), "import", "dm", csv.c_str()};
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = data::run_qvdata(6, argv, out, err);
  said = read_all(err);
  read_all(out);
  return code == 0;
}

// The writers. A correction stops at the first day's question with the
// daily file read; the others stop at the sync of the bytes they write.
// A QVMAIN flow on `keys`; `said` gets every screen it showed.
void run_screens(Headless& h, const std::string& keys, const std::function<void()>& flow,
                 const std::function<void()>& at_key, std::string& said) {
  h.terminal.before_key = [&] {
    said += h.text();
    at_key();
  };
  h.type(keys);
  h.run(flow);
  h.terminal.before_key = nullptr;
  said += h.text();
}

const Writer kCorrection{
    "the data correction", false,
    [](Headless& h, const std::function<void()>& stop, std::string& said) {
      bool stopped = false;
      bool done = false;
      ProgramState state;
      run_screens(
          h, "1\r" + std::string(8 * 7, '\r'),
          [&] { done = run_correction(h.console(), state) == CorrectionEnd::Completed; },
          [&] {
            if (!stopped &&
                h.text().find("DO ALL YOUR ENTRIES LOOK CORRECT?") != std::string::npos) {
              stopped = true;
              stop();
            }
          },
          said);
      return done;
    }};
const Writer kDataEntry{
    "the data entry", true, [](Headless& h, const std::function<void()>&, std::string& said) {
      ProgramState state;
      run_screens(
          h, "C910614\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\r",
          [&] { run_data_entry(h.console(), state, currency(1)); }, [] {}, said);
      return said.find("TRY AGAIN") == std::string::npos &&
             said.find("NOT RECORDED") == std::string::npos;
    }};
// The contract high and low, and the R.S.I. pair, each a replacement.
bool saved(const std::string& said) {
  return said.find("TRY AGAIN") == std::string::npos &&
         said.find("CANNOT WRITE") == std::string::npos;
}
const Writer kContract{"the contract file", true,
                       [](Headless& h, const std::function<void()>&, std::string& said) {
                         ProgramState state;
                         run_screens(
                             h, "1\r.685\r.571\r\r",
                             [&] { run_contract_highs_lows(h.console(), state); }, [] {}, said);
                         return saved(said);
                       }};
const Writer kRsiPair{"the R.S.I. pair", true,
                      [](Headless& h, const std::function<void()>&, std::string& said) {
                        run_screens(
                            h, "1\rN1\r30\r20\r10\r0\r15\r15\r0\r",
                            [&] { run_relative_strength(h.console()); }, [] {}, said);
                        return saved(said);
                      }};
const Writer kImport{"qvdata import", true,
                     [](Headless& h, const std::function<void()>&, std::string& said) {
                       return import_days(h, "NEXT.CSV", said);
                     }};
const Writer kImportOther{"another qvdata import", true,
                          [](Headless& h, const std::function<void()>&, std::string& said) {
                            return import_days(h, "LATER.CSV", said);
                          }};

struct TwoWriters : ::testing::Test {
  std::unique_ptr<Headless> fresh;
  Headless* hp = nullptr;
  void SetUp() override {
    fresh = std::make_unique<Headless>();
    hp = fresh.get();
    Headless& h = *hp;
    h.write_file("DM.ASC", kDays);
    h.write_file("CHM.ASC", ".685,.571\r\n");
    h.write_file("DRSI.ASC", " 1             1 \r\n");
    h.write_file("DRSI1.ASC", "50\r\n");
    h.write_file("NEXT.CSV", std::string(kCsvHeader) +
                                 "1991-06-13,.6544,.6581,.6522,.657,24561,67890\n"
                                 "1991-06-14,.6554,.6591,.6532,.658,24562,67891\n");
    h.write_file("LATER.CSV", std::string(kCsvHeader) +
                                  "1991-06-17,.6544,.6581,.6522,.657,24561,67890\n"
                                  "1991-06-18,.6554,.6591,.6532,.658,24562,67891\n");
  }

  // The holder in a process of its own, stopped with the file in hand.
  // Returns its process; `there` has been given once it holds the file.
  pid_t start_holder(const Writer& holder, Signal& there, Signal& go, Signal& done) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      StopAtSync calls(there, go);
      PosixCalls real;
      UsePosixCalls use(holder.stops_at_sync ? static_cast<PosixCalls&>(calls) : real);
      std::string said;
      const bool wrote = holder.run(
          *hp,
          [&] {
            there.give();
            go.wait();
          },
          said);
      if (wrote) done.give();
      ::_exit(wrote ? 0 : 3);
    }
    there.keep_reading_end();
    done.keep_reading_end();
    return pid;
  }
};

struct Meeting {
  const Writer& holder;
  const Writer& second;
  const char* refusal;  // what the second writer says
  int days_after;       // once both have written, one after the other
};

const Meeting kMeetings[] = {
    {kCorrection, kImport, "qvdata: DM.ASC is being corrected in QVMAIN", 5},
    {kCorrection, kDataEntry, "DM.ASC IS BEING CORRECTED IN QUOVANT - TRY AGAIN WHEN IT IS DONE",
     4},
    {kImport, kImportOther, "qvdata: DM.ASC is being written by another QUOVANT program", 7},
    {kImport, kCorrection, "DM.ASC IS BEING WRITTEN BY QVDATA - TRY AGAIN WHEN IT IS DONE", 5},
    {kImport, kDataEntry, "DM.ASC IS BEING WRITTEN BY QVDATA - TRY AGAIN WHEN IT IS DONE", 6},
    {kDataEntry, kDataEntry,
     "DM.ASC IS IN USE BY ANOTHER QUOVANT PROGRAM - TRY AGAIN WHEN IT IS DONE", 5},
    {kDataEntry, kImportOther, "qvdata: DM.ASC is being written by another QUOVANT program", 6},
    // Two QVMAIN programs on one folder, for the files they replace.
    {kContract, kContract,
     "CHM.ASC IS IN USE BY ANOTHER QUOVANT PROGRAM - TRY AGAIN WHEN IT IS DONE", 3},
    {kRsiPair, kRsiPair,
     "DRSI.ASC IS IN USE BY ANOTHER QUOVANT PROGRAM - TRY AGAIN WHEN IT IS DONE", 3},
};

TEST_F(TwoWriters, TheSecondIsRefusedAndNoDayIsLost) {
  for (const Meeting& m : kMeetings) {
    const std::string what = std::string(m.holder.what) + " against " + m.second.what;
    SCOPED_TRACE(what);
    SetUp();
    Headless& h = *hp;
    Signal there, go, done;
    const pid_t pid = start_holder(m.holder, there, go, done);
    ASSERT_TRUE(there.wait()) << "the holder never held the file";
    const std::string held = h.read_file("DM.ASC");
    std::string said;
    EXPECT_FALSE(m.second.run(
        h, [] {}, said));
    EXPECT_NE(said.find(m.refusal), std::string::npos) << said;
    EXPECT_EQ(h.read_file("DM.ASC"), held);  // nothing of the second writer's
    go.give();
    EXPECT_TRUE(done.wait()) << "the holder did not finish its write";
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The second writer again, now that the file is free.
    said.clear();
    EXPECT_TRUE(m.second.run(
        h, [] {}, said))
        << said;
    EXPECT_EQ(days_in(h.read_file("DM.ASC")), m.days_after) << h.read_file("DM.ASC");
  }
}

// A holder killed with the file in hand takes its lock with it: the second
// writer's write goes through at once, on the file as it was.
TEST_F(TwoWriters, AKilledHolderLeavesTheFileFree) {
  struct Killed {
    const Writer& holder;
    int days_after;  // the days of LATER.CSV added to what the holder left
  };
  for (const Killed& k : {Killed{kCorrection, 5}, Killed{kImport, 5}, Killed{kDataEntry, 6}}) {
    SCOPED_TRACE(k.holder.what);
    SetUp();
    Headless& h = *hp;
    Signal there, go, done;
    const pid_t pid = start_holder(k.holder, there, go, done);
    ASSERT_TRUE(there.wait());
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string said;
    EXPECT_TRUE(kImportOther.run(
        h, [] {}, said))
        << said;
    EXPECT_EQ(days_in(h.read_file("DM.ASC")), k.days_after) << h.read_file("DM.ASC");
  }
}

// A program that takes no lock (an editor, a copy) changes the daily file
// while a correction is open: the rebuild does not put back the days it read
// over the change, and says so.
TEST_F(TwoWriters, ARebuildNeverWritesOverAChangeMadeSinceItsReading) {
  Headless& h = *hp;
  Signal there, go;
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string said;
    const bool wrote = kCorrection.run(
        h,
        [&] {
          there.give();
          go.wait();
        },
        said);
    const bool told =
        said.find("CANNOT WRITE DM.ASC - IT CHANGED SINCE IT WAS READ") != std::string::npos;
    ::_exit(!wrote && told ? 0 : 3);
  }
  there.keep_reading_end();
  ASSERT_TRUE(there.wait());
  const std::string changed = kDays + "910613,.6544,.6581,.6522,.657,24561,67890\r\n";
  {
    std::ofstream(h.dir() / "DM.ASC", std::ios::binary | std::ios::app)
        << changed.substr(kDays.size());
  }
  go.give();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(h.read_file("DM.ASC"), changed);
}

}  // namespace
}  // namespace qv

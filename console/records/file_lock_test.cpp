// The write lock of a data file between two processes: taken and refused
// (with who holds it), shared inside one program, standing on the file
// through a replacement and through the file's making, and gone with its
// process.
#include "console/records/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/records/failure.h"
#include "console/records/record_file.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

// Another program: `hold` runs in a process of its own, which then stays
// until it is let go (or killed).
class OtherProgram {
 public:
  explicit OtherProgram(const std::function<void()>& hold) {
    EXPECT_EQ(::pipe(there_), 0);
    EXPECT_EQ(::pipe(go_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(go_[1]);
      ::close(there_[0]);
      hold();
      char c = 'x';
      if (::write(there_[1], &c, 1) != 1) ::_exit(2);
      if (::read(go_[0], &c, 1) < 0) ::_exit(2);
      ::_exit(0);
    }
    ::close(there_[1]);
    ::close(go_[0]);
    char c = 0;
    holding_ = ::read(there_[0], &c, 1) == 1;
  }
  ~OtherProgram() {
    end();
    ::close(there_[0]);
  }
  bool holding() const { return holding_; }
  void end() {
    if (pid_ <= 0) return;
    ::close(go_[1]);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  int there_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool holding_ = false;
};

// What this program finds taking the lock: nothing in the way, or the
// InUse detail naming who holds it.
std::string refusal(const std::filesystem::path& dir, const char* name) {
  try {
    WriteLock::take(dir, name);
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::InUse);
    return e.detail().empty() ? "another program" : e.detail();
  }
  return "free";
}

TEST(WriteLocks, AnotherProgramIsRefusedAndToldWhoHoldsIt) {
  struct Case {
    const char* what;
    bool file_there;
    Holder holder;
    const char* refused;
  };
  const Case cases[] = {
      {"a writer of the file", true, Holder::Program, "another program"},
      {"a correction of the file", true, Holder::Correction, cause_text(Cause::HeldByCorrection)},
      {"qvdata writing the file", true, Holder::Qvdata, cause_text(Cause::HeldByQvdata)},
      // The folder is what is locked while the file is made, and said to be.
      {"qvdata making the file", false, Holder::Qvdata, cause_text(Cause::FolderBusy)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    if (c.file_there) h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n");
    {
      OtherProgram other(
          [&] { static WriteLock held = WriteLock::take(h.dir(), "DM.ASC", c.holder); });
      ASSERT_TRUE(other.holding());
      EXPECT_EQ(refusal(h.dir(), "DM.ASC"), c.refused);
      bool elsewhere = false;
      EXPECT_FALSE(WriteLock::try_take(h.dir(), "DM.ASC", elsewhere).held());
      EXPECT_TRUE(elsewhere);
      // A file of another name beside it is free when the file itself is
      // what is locked; one not there yet waits for the folder, and the
      // refusal says that, not that SF.ASC itself is in use.
      EXPECT_EQ(refusal(h.dir(), "SF.ASC"), c.file_there ? "free" : cause_text(Cause::FolderBusy));
    }
    EXPECT_EQ(refusal(h.dir(), "DM.ASC"), "free");
  }
}

TEST(WriteLocks, OneProgramSharesItsOwnLock) {
  Headless h;
  h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n");
  OtherProgram other([&] {
    static WriteLock correction = WriteLock::take(h.dir(), "DM.ASC", Holder::Correction);
    // The rebuild inside the correction writes the file the correction holds.
    const std::unique_ptr<RecordFile> f = RecordFile::open(h.dir(), "DM.ASC", FileMode::Replace);
    f->write_line("910613,.65,.66,.64,.655,100,200");
    f->commit();
  });
  ASSERT_TRUE(other.holding());
  EXPECT_EQ(h.read_file("DM.ASC"), "910613,.65,.66,.64,.655,100,200\r\n");
  // Still the correction's, on the new file, after the rebuild let go.
  EXPECT_EQ(refusal(h.dir(), "DM.ASC"), cause_text(Cause::HeldByCorrection));
}

// The replacement renamed over the file, and a file an append or a
// replacement made where there was none, are locked from their first
// moment in place: another program never finds them free while they are
// in hand, and the folder is let go once the file stands.
TEST(WriteLocks, TheLockStandsOnTheFileThroughItsReplacementAndItsMaking) {
  struct Case {
    const char* what;
    bool file_there;
    FileMode mode;
  };
  for (const Case& c : {Case{"a replacement", true, FileMode::Replace},
                        Case{"a new file replaced in", false, FileMode::Replace},
                        Case{"a new file an append made", false, FileMode::Append},
                        Case{"an append behind a mark", true, FileMode::Append}}) {
    SCOPED_TRACE(c.what);
    Headless h;
    if (c.file_there) h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n\x1a");
    static std::unique_ptr<RecordFile> held;
    OtherProgram other([&] {
      held = RecordFile::open(h.dir(), "DM.ASC", c.mode);
      held->write_line("910613,.65,.66,.64,.655,100,200");
      if (c.mode == FileMode::Replace) held->commit();  // in place, still in hand
      if (c.mode == FileMode::Append && c.file_there) held->commit();
    });
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(refusal(h.dir(), "DM.ASC"), "another program");
    EXPECT_EQ(refusal(h.dir(), "SF.ASC"), "free");
    other.end();
    EXPECT_EQ(refusal(h.dir(), "DM.ASC"), "free");
  }
}

// The start of a second program tidies nothing another program has in
// hand: its replacement half written, a pair's note it is finishing. What
// a program killed in the middle left goes at the next start.
TEST(WriteLocks, TheStartLeavesWhatAnotherProgramHasInHand) {
  Headless h;
  h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n");
  h.write_file("DRSI.ASC", " 7             3 \r\n");
  h.write_file("DRSI1.ASC", "50\r\n");
  h.write_file(".DRSI.ASC.quovant-new.AAAAAA", " 8             2 \r\n");
  h.write_file(".DRSI1.ASC.quovant-new.BBBBBB", "80\r\n");
  h.write_file(
      ".DRSI.ASC.quovant-pair",
      ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n");
  const FileSets pairs = {{"DRSI.ASC", "DRSI1.ASC"}};
  const auto hidden = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.dir())) {
      if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  {
    OtherProgram other([&] {
      static WriteLock pair = WriteLock::take(h.dir(), "DRSI1.ASC");
      static std::unique_ptr<RecordFile> held =
          RecordFile::open(h.dir(), "DM.ASC", FileMode::Replace);
      held->write_line("910613,.65,.66,.64,.655,100,200");
      held->flush();
    });
    ASSERT_TRUE(other.holding());
    const std::vector<std::string> in_hand = hidden();
    ASSERT_EQ(in_hand.size(), 4u);  // the pair's note and replacements, the new DM.ASC
    EXPECT_EQ(tidy_data_folder(h.dir(), pairs), 0);
    EXPECT_EQ(hidden(), in_hand);
    EXPECT_EQ(h.read_file("DRSI1.ASC"), "50\r\n");
  }  // ended without a word, as a kill would end it
  EXPECT_EQ(tidy_data_folder(h.dir(), pairs), 0);
  EXPECT_EQ(hidden(), std::vector<std::string>{});
  EXPECT_EQ(h.read_file("DRSI.ASC"), " 8             2 \r\n");
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "80\r\n");
  EXPECT_EQ(h.read_file("DM.ASC"), "910612,.65,.66,.64,.655,100,200\r\n");
}

TEST(WriteLocks, ALockGoesWithItsProcess) {
  Headless h;
  h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n");
  OtherProgram other([&] { static WriteLock held = WriteLock::take(h.dir(), "DM.ASC"); });
  ASSERT_TRUE(other.holding());
  EXPECT_EQ(refusal(h.dir(), "DM.ASC"), "another program");
  other.kill();
  EXPECT_EQ(refusal(h.dir(), "DM.ASC"), "free");
}

}  // namespace
}  // namespace qv

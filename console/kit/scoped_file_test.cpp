// A record file held for a scope: what is left on disk and open after the
// scope, however it is left.
#include "console/kit/scoped_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

const std::string kOld = "910612,.65,.66,.64,.655,100,200\r\n";
const std::string kNew = "1,2\r\n";

TEST(ScopedFile, LeavingTheScopeClosesAndDiscardsWhatWasNotCommitted) {
  struct Case {
    const char* what;
    FileMode mode;
    bool write;         // a record written in the scope
    bool commit;        // committed at the scope's end
    bool fail;          // the scope left by a failure instead
    std::string after;  // DM.ASC after the scope
  };
  const Case cases[] = {
      {"a file read", FileMode::Read, false, false, false, kOld},
      {"a file read, left by a failure", FileMode::Read, false, false, true, kOld},
      {"a replacement committed", FileMode::Replace, true, true, false, kNew},
      {"a replacement not committed", FileMode::Replace, true, false, false, kOld},
      {"a replacement left by a failure", FileMode::Replace, true, true, true, kOld},
      {"an append committed", FileMode::Append, true, true, false, kOld + kNew},
      {"an append left by a failure", FileMode::Append, true, true, true, kOld + kNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    Console& con = h.console();
    h.write_file("DM.ASC", kOld);
    try {
      ScopedFile file(con, "DM.ASC", c.mode, 4);
      EXPECT_TRUE(con.is_open(4));
      if (c.write) con.write_record(4, {1.0f, 2.0f});
      if (c.fail) throw ConsoleError(Failure::PrinterNotReady, "LPT1");
      if (c.commit) file.commit();
    } catch (const ConsoleError&) {
    }
    EXPECT_FALSE(con.is_open(4));
    EXPECT_EQ(h.read_file("DM.ASC"), c.after);
    // Nothing of a replacement is left beside the file.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(h.dir())) ++files;
    EXPECT_EQ(files, 1u);
  }
}

TEST(ScopedFile, AFailedCommitKeepsTheOldFileAndLeavesNothingOpen) {
  Headless h;
  Console& con = h.console();
  h.write_file("DM.ASC", kOld);
  FaultyCalls faults;
  faults.fail_kind = true;
  faults.kind = SysCall::Rename;
  std::optional<Failure> failure;
  {
    UsePosixCalls use(faults);
    failure = test::failure_of([&] {
      ScopedFile file(con, "DM.ASC", FileMode::Replace, 1);
      con.write_record(1, {1.0f, 2.0f});
      file.commit();
    });
  }
  EXPECT_EQ(failure, Failure::CannotWrite);
  EXPECT_FALSE(con.is_open(1));
  EXPECT_EQ(h.read_file("DM.ASC"), kOld);
}

// Held by number: a file the steps of the scope open is let go with it,
// one they close themselves is left alone.
TEST(ScopedFile, HeldByNumberItLetsGoWhatTheStepsLeftOpen) {
  Headless h;
  Console& con = h.console();
  h.write_file("DM.ASC", kOld);
  h.write_file("SF.ASC", kOld);
  try {
    const ScopedFile daily(con, 1);
    const ScopedFile swiss(con, 2);
    con.open_file("DM.ASC", FileMode::Replace, 1);
    con.write_record(1, {1.0f, 2.0f});
    con.open_file("SF.ASC", FileMode::Replace, 2);
    con.write_record(2, {1.0f, 2.0f});
    con.close_file({2});
    throw std::runtime_error("the program stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(con.is_open(1));
  EXPECT_EQ(h.read_file("DM.ASC"), kOld);
  EXPECT_EQ(h.read_file("SF.ASC"), kNew);
}

}  // namespace
}  // namespace qv

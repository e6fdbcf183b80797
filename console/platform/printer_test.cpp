// The printer stream: the default LPT1.TXT, a named file, a print command per
// printout, and "printer not ready" for everything that cannot take the lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/platform/posix.h"
#include "console/records/failure.h"
#include "console/records/file_size_limit.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct PrinterDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // The programs ignore SIGPIPE: a print command that exits before taking
    // every line must be a "printer not ready", not the end of the program.
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "quovant-print-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) { return read_file_bytes(p); }
  std::optional<ConsoleError> print(const std::string& setting, std::vector<std::string> lines,
                                    std::chrono::milliseconds patience = PosixPrinter::kPatience) {
    PosixPrinter p(setting, dir, patience);
    try {
      for (const auto& l : lines) p.write_line(l);
      p.end_printout();
    } catch (const ConsoleError& e) {
      return e;
    }
    return std::nullopt;
  }
};

TEST_F(PrinterDir, LinesGoToLpt1TxtWithCrLfAndAreAppended) {
  EXPECT_FALSE(print("", {"", "<CHART POINTS>"}));
  EXPECT_FALSE(print("", {"********QUOVANT*********"}));
  EXPECT_EQ(read(dir / "LPT1.TXT"), "\r\n<CHART POINTS>\r\n********QUOVANT*********\r\n");
}

TEST_F(PrinterDir, ANamedFileOrAPrintCommand) {
  EXPECT_FALSE(print((dir / "paper.txt").string(), {"A"}));
  EXPECT_EQ(read(dir / "paper.txt"), "A\r\n");
  const fs::path piped = dir / "piped.txt";
  EXPECT_FALSE(print("|cat >> '" + piped.string() + "'", {"ONE", "TWO"}));
  EXPECT_FALSE(print("|cat >> '" + piped.string() + "'", {"THREE"}));
  EXPECT_EQ(read(piped), "ONE\r\nTWO\r\nTHREE\r\n");
}

TEST_F(PrinterDir, WhatCannotTakeTheLinesIsPrinterNotReady) {
  fs::create_directory(dir / "folder");
  struct Case {
    std::string setting;
    const char* said;  // part of the message, or ""
  };
  const Case cases[] = {
      {(dir / "folder").string(), "folder"}, {(dir / "no" / "such" / "dir.txt").string(), ""},
      {"|exit 3", "exit status 3"},          {"|echo out of paper >&2; exit 1", "out of paper"},
      {"|/no/such/print-command", ""},
  };
  for (const Case& c : cases) {
    auto err = print(c.setting, {"LINE"});
    ASSERT_TRUE(err) << c.setting;
    EXPECT_EQ(err->failure(), Failure::PrinterNotReady);
    EXPECT_NE(err->message().find(c.said), std::string::npos) << err->message();
  }
}

TEST_F(PrinterDir, EachFailedPrintoutSaysWhy) {
  // One printer stream for the whole program, as in the programs.
  PosixPrinter p("|echo out of paper >&2; exit 1", dir);
  for (int printout = 1; printout <= 2; ++printout) {
    try {
      p.write_line("LINE");
      p.end_printout();
      ADD_FAILURE() << "printout " << printout << " printed";
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.failure(), Failure::PrinterNotReady);
      EXPECT_NE(e.message().find("out of paper"), std::string::npos)
          << "printout " << printout << ": " << e.message();
    }
  }
}

TEST_F(PrinterDir, ACommandThatStopsReadingDoesNotKillTheProgram) {
  // The command exits at once; many lines then meet a closed pipe.
  std::vector<std::string> many(20000, std::string(70, 'X'));
  auto err = print("|exit 0", many);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->failure(), Failure::PrinterNotReady);
}

// Nothing a printer setting names can hold the program: each of these ends
// within the patience (here a quarter of a second), saying why.
TEST_F(PrinterDir, NoPrinterKeepsTheProgramWaiting) {
  using namespace std::chrono_literals;
  const fs::path fifo = dir / "p";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path stuck = dir / "stuck";  // a FIFO whose reader never reads
  ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
  const int reader = ::open(stuck.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string setting;
    std::size_t lines;
    std::string said;
  };
  const Case cases[] = {
      {fifo.string(), 1, "PRINTER NOT READY: no one is reading " + fifo.string()},
      {stuck.string(), 20000, "PRINTER NOT READY: " + stuck.string() + " took nothing for 250 ms"},
      {"|exec sleep 30", 1, "PRINTER NOT READY: the print command did not finish in 250 ms"},
      {"|exec sleep 30", 20000, "PRINTER NOT READY: the print command took nothing for 250 ms"},
  };
  for (const Case& c : cases) {
    const auto began = std::chrono::steady_clock::now();
    auto err = print(c.setting, std::vector<std::string>(c.lines, std::string(70, 'X')), 250ms);
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(err) << c.setting;
    EXPECT_EQ(err->message(), c.said.substr(0, 76)) << c.setting;
    EXPECT_LT(took, 3s) << c.setting;
  }
  ::close(reader);
}

// A FIFO that someone reads is a printer like any other; a printout larger
// than any single block arrives whole and in order.
TEST_F(PrinterDir, AFifoThatIsReadTakesTheWholePrintout) {
  const fs::path fifo = dir / "p";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int keep_open = ::open(fifo.c_str(), O_WRONLY);  // no end of file before the printout
  ASSERT_GE(keep_open, 0);
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("LINE " + std::to_string(i));
    expected += lines.back() + "\r\n";
  }
  std::string got;
  std::thread drain([&] {
    ::fcntl(reader, F_SETFL, 0);
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, n);
  });
  EXPECT_FALSE(print(fifo.string(), lines));
  // Once the printer and the test's own writer have closed, the reader sees
  // the end of the printout.
  ::close(keep_open);
  drain.join();
  ::close(reader);
  EXPECT_EQ(got, expected);
}

// A write that fails in the middle of a long printout (the file size limit
// reached) is "printer not ready" with the reason, as a failing first line is.
TEST_F(PrinterDir, AFailureInTheMiddleOfAPrintoutIsReported) {
  FileSizeLimit limit(100 * 1024);
  auto err =
      print((dir / "paper.txt").string(), std::vector<std::string>(5000, std::string(70, 'X')));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->failure(), Failure::PrinterNotReady);
  EXPECT_NE(err->message().find("File too large"), std::string::npos) << err->message();
}

// "~/" at the start of the setting is the home folder, as a shell would
// have expanded it; the printer says where its printouts went and counts
// those taken whole.
TEST_F(PrinterDir, ATildeIsTheHomeFolderAndThePrintoutsAreCounted) {
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", dir.c_str(), 1);
  {
    PosixPrinter p("~/paper.txt", dir / "elsewhere");
    EXPECT_EQ(p.destination(), (dir / "paper.txt").string());
    for (int printout = 0; printout < 3; ++printout) {
      p.write_line("A");
      p.end_printout();
    }
    p.end_printout();  // no line: no printout
    EXPECT_EQ(p.printouts(), 3);
  }
  if (old_home) {
    ::setenv("HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(read(dir / "paper.txt"), "A\r\nA\r\nA\r\n");

  PosixPrinter failing("|exit 1", dir);
  EXPECT_THROW(
      {
        failing.write_line("A");
        failing.end_printout();
      },
      ConsoleError);
  EXPECT_EQ(failing.printouts(), 0);
  EXPECT_EQ(failing.destination(), "|exit 1");
  EXPECT_EQ(PosixPrinter("", dir).destination(), (dir / "LPT1.TXT").string());
}

}  // namespace
}  // namespace qv

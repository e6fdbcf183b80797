// The printer stream: the default LPT1.TXT, a named file, a print command per
// printout, and "printer not ready" for everything that cannot take the lines.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "console/failure.h"
#include "console/headless.h"
#include "console/posix.h"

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
  std::optional<ConsoleError> print(const std::string& setting, std::vector<std::string> lines) {
    PosixPrinter p(setting, dir);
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
    EXPECT_EQ(err->what(), Failure::PrinterNotReady);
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
      EXPECT_EQ(e.what(), Failure::PrinterNotReady);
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
  EXPECT_EQ(err->what(), Failure::PrinterNotReady);
}

}  // namespace
}  // namespace qv

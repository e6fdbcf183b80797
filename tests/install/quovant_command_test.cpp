// The quovant command: one data folder that lasts, seeded from the sample
// data only while it holds no daily file, its path told before QVMAIN starts
// and after it ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "quovant_programs.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/install/shell.h"

namespace qv::install {
namespace {

namespace fs = std::filesystem;
using e2e::program_path;
using e2e::PtyTerminal;

const char* const kSampleFiles[] = {"DM.ASC",  "SF.ASC",  "JY.ASC",     "CD.ASC",  "BP.ASC",
                                    "AD.ASC",  "CHM.ASC", "CHS.ASC",    "CHY.ASC", "CHC.ASC",
                                    "CHB.ASC", "CHA.ASC", "qvstart.bat"};

class QuovantCommand : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(home); }

  // Runs quovant through the start-up screens to the main menu and out by
  // choice 18; the terminal is kept for a look at what it showed.
  std::unique_ptr<PtyTerminal> session(std::map<std::string, std::string> env) {
    env.emplace("HOME", home.string());
    env.emplace("QUOVANT_DATA", "");
    env.emplace("XDG_DATA_HOME", "");
    auto term = std::make_unique<PtyTerminal>(quovant, home, env);
    term->settle(std::chrono::milliseconds(300));
    for (const auto& [key, shows] :
         {std::pair{" ", "CONTENTS"}, std::pair{" ", "DISCLAIMER"},
          std::pair{" ", "IMM LATEST ENTRIES"}, std::pair{"M", "MAKE A SELECTION"}}) {
      term->type(key);
      if (!term->wait_for(shows)) {
        ADD_FAILURE() << "no " << shows << ":\n" << term->screen_text();
        return term;
      }
    }
    term->settle();
    term->type("18\r");
    EXPECT_EQ(term->wait_exit(), 0);
    return term;
  }

  fs::path home = scratch_folder("quovant-home");
  fs::path quovant = program_path("quovant");
};

TEST_F(QuovantCommand, ANewFolderIsSeededOnceAndKeepsWhatTheUserAdded) {
  const fs::path data = home / "my data";
  auto first = session({{"QUOVANT_DATA", data.string()}});
  EXPECT_EQ(first->raw().rfind(
                "QUOVANT data folder (new, with the sample data): " + data.string() + "\r\n", 0),
            0u)
      << first->raw().substr(0, 200);
  EXPECT_NE(first->screen_text().find("QUOVANT data folder: " + data.string()), std::string::npos)
      << first->screen_text();
  const fs::path sample = fs::path(QV_SOURCE_DIR) / "sample";
  for (const char* f : kSampleFiles) {
    EXPECT_EQ(read_file_bytes(data / f), read_file_bytes(sample / f)) << f;
  }

  // A day of the user's own, and a contract file the user removed: neither
  // is touched by the next start.
  const std::string typed = read_file_bytes(data / "DM.ASC") + "991231,.5,.5,.5,.5,1,1\r\n";
  std::ofstream(data / "DM.ASC", std::ios::binary) << typed;
  fs::remove(data / "CHA.ASC");
  auto second = session({{"QUOVANT_DATA", data.string()}});
  EXPECT_EQ(second->raw().rfind("QUOVANT data folder: " + data.string() + "\r\n", 0), 0u)
      << second->raw().substr(0, 200);
  EXPECT_EQ(read_file_bytes(data / "DM.ASC"), typed);
  EXPECT_FALSE(fs::exists(data / "CHA.ASC"));
}

// The watches of the data folder through quovant, without naming the
// folder: added, listed, fired once.
TEST_F(QuovantCommand, KeepsTheWatchesOfItsDataFolder) {
  const fs::path data = home / "data";
  fs::create_directories(data);
  for (const char* f : kSampleFiles) {
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "sample" / f, data / f);
  }
  const std::string run = "QUOVANT_DATA=" + quoted(data) + " " + quoted(quovant) + " watch ";
  EXPECT_EQ(sh(run + "add dm touch .6520").out, "watch 1: D MARK touch .652\n");
  EXPECT_EQ(sh(run + "list").out, "1  D MARK touch .652  not fired\n");
  const Ran fired = sh(run + "check");
  EXPECT_EQ(fired.status, 3);
  EXPECT_EQ(fired.out, "watch 1 fired: D MARK touch .652, range .6503 to .6564 on 2025-12-31\n");
  const Ran again = sh(run + "check");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_TRUE(fs::exists(data / "WATCHES.ASC"));
}

TEST_F(QuovantCommand, TheFolderComesFromQuovantDataElseXdgElseHome) {
  struct Case {
    std::map<std::string, std::string> env;
    fs::path folder;
  };
  const Case cases[] = {
      {{{"QUOVANT_DATA", (home / "q").string()}, {"XDG_DATA_HOME", (home / "x").string()}},
       home / "q"},
      {{{"XDG_DATA_HOME", (home / "x").string()}}, home / "x" / "quovant"},
      {{}, home / ".local" / "share" / "quovant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    auto term = session(c.env);
    EXPECT_NE(term->raw().find(c.folder.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(c.folder / "DM.ASC"));
  }
}

TEST_F(QuovantCommand, InstalledUnderHomeTheDataFolderLeavesTheSampleAlone) {
  // With the prefix ~/.local the installed share/quovant and the default data
  // folder ~/.local/share/quovant are one folder.
  const Ran installed = sh("cmake --install '" + std::string(QV_BINARY_DIR) + "' --prefix '" +
                           (home / ".local").string() + "'");
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  quovant = home / ".local" / "bin" / "quovant";
  // Where bash-completion looks for a user's own completions.
  for (std::string_view tool : installed::kCompletions) {
    EXPECT_TRUE(fs::exists(home / ".local/share/bash-completion/completions" / tool)) << tool;
  }
  const fs::path sample = home / ".local" / "share" / "quovant" / "sample";
  const std::string before = read_file_bytes(sample / "DM.ASC");
  ASSERT_FALSE(before.empty());
  auto term = session({});
  EXPECT_EQ(read_file_bytes(home / ".local" / "share" / "quovant" / "DM.ASC"), before);
  EXPECT_EQ(read_file_bytes(sample / "DM.ASC"), before);

  const Ran refused = sh("QUOVANT_DATA='" + sample.string() + "' '" + quovant.string() + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("holds the installed sample data"), std::string::npos) << refused.err;
}

TEST_F(QuovantCommand, AFolderThatCannotBeMadeIsSaidAndQvmainDoesNotStart) {
  std::ofstream(home / "a file") << "x";
  const Ran r = sh("QUOVANT_DATA='" + (home / "a file" / "data").string() + "' '" +
                   program_path("quovant").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quovant: cannot make the data folder"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace qv::install

// The build as a fresh clone's scripts/run.sh makes it: with QV_TESTS off,
// the programs and the help programs alone, without looking for a test
// library.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "quovant_programs.h"
#include "tests/install/shell.h"

namespace qv::install {
namespace {

namespace fs = std::filesystem;

TEST(BuildOptions, WithoutTheTestsOnlyTheProgramsAreBuilt) {
  const fs::path build = scratch_folder("quovant-programs-only");
  const Ran configured = sh("cmake -S " + quoted(QV_SOURCE_DIR) + " -B " + quoted(build) +
                            " -DQV_TESTS=OFF -DCMAKE_BUILD_TYPE=Release");
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  // What `cmake --build` makes: the targets of the default build.
  const Ran all = sh("cmake --build " + quoted(build) + " --target help");
  ASSERT_EQ(all.status, 0) << all.err;
  for (const auto& list : {std::span<const std::string_view>(installed::kPrograms),
                           std::span<const std::string_view>(installed::kHelpPrograms)}) {
    for (std::string_view p : list) {
      EXPECT_NE(all.out.find("... " + std::string(p) + "\n"), std::string::npos) << p;
    }
  }
  for (const char* test_only : {"_tests\n", "qv_pty_terminal", "fuzz_replay", "gtest"}) {
    EXPECT_EQ(all.out.find(test_only), std::string::npos) << test_only << " in\n" << all.out;
  }
  const std::string cache = read_file_bytes(build / "CMakeCache.txt");
  for (const char* test_library : {"GTest_DIR", "VTERM_FOUND"}) {
    EXPECT_EQ(cache.find(test_library), std::string::npos) << test_library;
  }
  fs::remove_all(build);
}

}  // namespace
}  // namespace qv::install

// For tests: qvdata run in the process with a data folder, its standard
// output and standard error caught.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/captured_streams.h"
#include "qvdata/qvdata_tool.h"

namespace qv::data::test {

using Outcome = qv::test::Captured;

// qvdata with `args` after "--dir DIR".
inline Outcome run_in(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"qvdata", "--dir", dir.string()});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return qv::test::capture_streams([&](std::FILE* out, std::FILE* err) {
    return run_qvdata(static_cast<int>(argv.size()), argv.data(), out, err);
  });
}

// A test with a scratch folder of its own (by the process and the test's
// name), made empty before it and removed after it.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(std::string_view kind) : kind_(kind) {}
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          (kind_ + "-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;

 private:
  std::string kind_;
};

}  // namespace qv::data::test

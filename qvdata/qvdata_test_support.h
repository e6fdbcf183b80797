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

#include "qvdata/qvdata_tool.h"

namespace qv::data::test {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// qvdata with `args` after "--dir DIR".
inline Outcome run_in(const std::filesystem::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"qvdata", "--dir", dir.string()});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Outcome o;
  char* out = nullptr;
  char* err = nullptr;
  std::size_t out_n = 0, err_n = 0;
  FILE* fo = open_memstream(&out, &out_n);
  FILE* fe = open_memstream(&err, &err_n);
  o.status = run_qvdata(static_cast<int>(argv.size()), argv.data(), fo, fe);
  std::fclose(fo);
  std::fclose(fe);
  o.out.assign(out, out_n);
  o.err.assign(err, err_n);
  std::free(out);
  std::free(err);
  return o;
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

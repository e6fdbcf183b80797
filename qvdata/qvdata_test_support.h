// For tests: qvdata run in the process with a data folder, its standard
// output and standard error caught.
#pragma once

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

}  // namespace qv::data::test

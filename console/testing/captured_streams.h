// For tests: a command run in the test's process with what it wrote to its
// standard output and standard error caught, each in a memory stream.
#pragma once

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::test {

struct Captured {
  int status = -1;  // what the command returned
  std::string out;
  std::string err;
};

// `run(out, err)` with two memory streams; its result is the status.
template <class Run>
Captured capture_streams(Run run) {
  char* out = nullptr;
  char* err = nullptr;
  std::size_t out_n = 0, err_n = 0;
  FILE* fo = open_memstream(&out, &out_n);
  FILE* fe = open_memstream(&err, &err_n);
  Captured c;
  c.status = run(fo, fe);
  std::fclose(fo);
  std::fclose(fe);
  c.out.assign(out, out_n);
  c.err.assign(err, err_n);
  std::free(out);
  std::free(err);
  return c;
}

}  // namespace qv::test

// For the install tests: a shell command run to its end with what it wrote
// to standard output and standard error kept apart.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/testing/headless.h"

namespace qv::install {

struct Ran {
  int status = -1;  // the exit status, 128 + signal when killed
  std::string out;
  std::string err;
};

// A path in single quotes for a shell command line.
inline std::string quoted(const std::filesystem::path& p) {
  std::string q = "'";
  q += p.string();
  q += '\'';
  return q;
}

inline Ran sh(const std::string& command) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("qv-sh-" + std::to_string(::getpid()));
  const fs::path out = base.string() + ".out";
  const fs::path err = base.string() + ".err";
  const std::string line =
      "(" + command + ") </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
  const int st = std::system(line.c_str());
  Ran r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = read_file_bytes(out);
  r.err = read_file_bytes(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// A fresh empty folder under the temporary folder.
inline std::filesystem::path scratch_folder(const char* what) {
  std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "-XXXXXX";
  return ::mkdtemp(pattern.data());
}

}  // namespace qv::install

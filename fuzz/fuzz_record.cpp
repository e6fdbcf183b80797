// Fuzz target: a record file of any bytes read value by value, as numbers or
// texts, must end in values or in a named failure, never a crash, and the
// reader's memory stays bounded whatever the line lengths.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/failure.h"
#include "console/record_file.h"

namespace {
const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses which values are read as texts.
  const std::uint8_t pattern = data[0];
  {
    std::FILE* f = std::fopen((folder() / "F.ASC").c_str(), "wb");
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  auto file = qv::RecordFile::open(folder(), "F.ASC", qv::FileMode::Read);
  int i = 0;
  try {
    while (!file->at_end()) {
      if (pattern & (1u << (i++ % 8))) {
        const std::string t = file->read_text();
        if (t.size() > 255) __builtin_trap();
      } else {
        const float v = file->read_number();
        if (v != v) __builtin_trap();  // a value read is never NaN
      }
    }
  } catch (const qv::ConsoleError& e) {
    if (e.message().empty()) __builtin_trap();
  }
  return 0;
}

// Fuzz target: a record file of any bytes read value by value, as numbers or
// texts, must end in values or in a named failure, never a crash, and the
// reader's memory stays bounded whatever the line lengths. The read loop to
// the last record as one operation (the one-pass scan) must end exactly as
// the loop value by value does: the same failure, or the same last record.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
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
// How a read loop over records of `count` numbers ended: the failure, or
// the last record (left at its start values when there is none).
struct Ending {
  std::optional<qv::Failure> failure;
  std::array<float, 15> values;
};

Ending read_loop(std::size_t count, bool whole) {
  Ending e{};
  e.values.fill(-7.0f);
  auto file = qv::RecordFile::open(folder(), "F.ASC", qv::FileMode::Read);
  const std::span<float> values(e.values.data(), count);
  try {
    if (whole) {
      file->read_to_last_record(values);
    } else {
      while (!file->at_end()) {
        for (float& v : values) v = file->read_number();
      }
    }
  } catch (const qv::ConsoleError& err) {
    e.failure = err.what();
  }
  return e;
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

  const std::size_t count = 1 + pattern % 15;
  const Ending one_pass = read_loop(count, true);
  const Ending by_value = read_loop(count, false);
  if (one_pass.failure != by_value.failure) __builtin_trap();
  if (!one_pass.failure) {
    if (std::memcmp(one_pass.values.data(), by_value.values.data(), sizeof one_pass.values) != 0)
      __builtin_trap();
  } else {
    // A failed read leaves the values as they were.
    for (float v : one_pass.values) {
      if (v != -7.0f) __builtin_trap();
    }
  }
  return 0;
}

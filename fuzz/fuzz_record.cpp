// Fuzz target: a record file of any bytes read value by value, as numbers or
// texts, must end in values or in a named failure, never a crash, and the
// reader's memory stays bounded whatever the line lengths. The read loop to
// the last record as one operation (the one-pass scan) must end exactly as
// the loop value by value does: the same failure, or the same last record;
// and the scan's block method must end as its value-by-value method does.
// The file is served from memory through the console's system calls.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "console/records/failure.h"
#include "console/records/last_record_scan.h"
#include "console/records/posix_calls.h"
#include "console/records/record_file.h"

namespace {
// The record file lives in memory: the console's system calls are served
// from the input bytes, so that no input touches the disk.
class InMemory : public qv::PosixCalls {
 public:
  static constexpr int kFd = 1000;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;

  int open(const char*, int, mode_t) override {
    offset = 0;
    return kFd;
  }
  int fstat(int, struct stat* st) override {
    *st = {};
    st->st_mode = S_IFREG | 0644;
    st->st_size = static_cast<off_t>(size);
    return 0;
  }
  ssize_t read(int, void* buf, std::size_t n) override {
    const std::size_t got = copy(buf, n, offset);
    offset += got;
    return static_cast<ssize_t>(got);
  }
  ssize_t pread(int, void* buf, std::size_t n, off_t at) override {
    return static_cast<ssize_t>(copy(buf, n, static_cast<std::size_t>(at)));
  }
  int close(int) override { return 0; }

 private:
  std::size_t copy(void* buf, std::size_t n, std::size_t at) const {
    if (at >= size) return 0;
    const std::size_t got = std::min(n, size - at);
    std::memcpy(buf, data + at, got);
    return got;
  }
};

InMemory& memory() {
  static InMemory calls;
  static qv::UsePosixCalls use(calls);
  return calls;
}

const std::filesystem::path kFolder = "/nonexistent-qv-fuzz";

// How a read loop over records of `count` numbers ended: the failure, or
// the last record (left at its start values when there is none).
struct Ending {
  std::optional<qv::Failure> failure;
  std::array<float, 15> values;
};

Ending read_loop(std::size_t count, bool whole) {
  Ending e{};
  e.values.fill(-7.0f);
  auto file = qv::RecordFile::open(kFolder, "F.ASC", qv::FileMode::Read);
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
    e.failure = err.failure();
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses which values are read as texts.
  const std::uint8_t pattern = data[0];
  memory().data = data + 1;
  memory().size = size - 1;
  auto file = qv::RecordFile::open(kFolder, "F.ASC", qv::FileMode::Read);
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

  // Both methods of the last-record scan end the same way on the same bytes.
  const qv::ReadAt read_at = [](std::uint64_t offset, char* buf, std::size_t n) {
    const InMemory& m = memory();
    if (offset >= m.size) return std::size_t{0};
    n = std::min<std::size_t>(n, m.size - static_cast<std::size_t>(offset));
    std::memcpy(buf, m.data + offset, n);
    return n;
  };
  std::array<float, 15> fast{}, exact{};
  const qv::ScanOutcome by_blocks =
      qv::scan_last_record(read_at, std::span<float>(fast.data(), count), qv::ScanMethod::Fast);
  const qv::ScanOutcome by_values =
      qv::scan_last_record(read_at, std::span<float>(exact.data(), count), qv::ScanMethod::Exact);
  if (by_blocks != by_values) __builtin_trap();
  if (std::memcmp(fast.data(), exact.data(), sizeof fast) != 0) __builtin_trap();
  return 0;
}

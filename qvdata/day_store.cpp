// The import's scratch store: entries in a block of memory, full blocks in
// a scratch file read back a window at a time.
#include "qvdata/day_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/records/posix_calls.h"
#include "qvdata/tool_error.h"

namespace qv::data {

DayStore::DayStore(bool with_records) : record_size_(with_records ? sizeof(DailyRecord) : 0) {
  block_.reserve(kBlock);
}

void DayStore::add(const DailyRecord& r, long line, std::string_view text) {
  const Head h{static_cast<std::int32_t>(line), static_cast<std::uint32_t>(text.size())};
  const std::uint32_t length =
      static_cast<std::uint32_t>(sizeof h + record_size_ + text.size() + sizeof length);
  if (block_.size() + length > kBlock && !block_.empty()) spill();
  const std::size_t at = block_.size();
  block_.resize(at + length);
  char* p = block_.data() + at;
  std::memcpy(p, &h, sizeof h);
  std::memcpy(p + sizeof h, &r, record_size_);
  std::memcpy(p + sizeof h + record_size_, text.data(), text.size());
  std::memcpy(p + length - sizeof length, &length, sizeof length);
  end_ += length;
  ++count_;
}

void DayStore::start_reading(bool backwards) {
  if (fd_ && !reading_) spill();
  reading_ = true;
  backwards_ = backwards;
  next_ = 0;
  at_ = backwards ? end_ : 0;
  // Everything in memory is the block itself; else the block becomes the
  // window through which the file is read.
  window_from_ = 0;
  if (fd_) block_.clear();  // read anew at the first entry
}

bool DayStore::next(DailyRecord& r, long& line, std::string& text) {
  if (next_ == count_) return false;
  ++next_;
  if (backwards_) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes(at_ - sizeof length, sizeof length), sizeof length);
    at_ -= length;
    read_entry(at_, length, r, line, text);
  } else {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes(at_ + offsetof(Head, size), sizeof size), sizeof size);
    const std::uint32_t length =
        static_cast<std::uint32_t>(sizeof(Head) + record_size_ + size + sizeof size);
    read_entry(at_, length, r, line, text);
    at_ += length;
  }
  return true;
}

bool DayStore::next(std::string& text) {
  DailyRecord r;
  long line = 0;
  return next(r, line, text);
}

void DayStore::read_entry(std::uint64_t from, std::uint32_t length, DailyRecord& r, long& line,
                          std::string& text) {
  const char* p = bytes(from, length);
  Head h;
  std::memcpy(&h, p, sizeof h);
  std::memcpy(&r, p + sizeof h, record_size_);
  text.assign(p + sizeof h + record_size_, h.size);
  line = h.line;
}

// The bytes [from, from + n) of the store, read into the window when they
// are not in it: the window starts there for a forward reading and ends
// there for a backward one, so that the next entries are in it as well.
const char* DayStore::bytes(std::uint64_t from, std::size_t n) {
  if (!fd_) return block_.data() + from;
  if (from < window_from_ || from + n > window_from_ + block_.size()) {
    const std::size_t size = std::max(kBlock, n);
    std::uint64_t start = from;
    if (backwards_) start = from + n > size ? from + n - size : 0;
    block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - start)));
    std::size_t got = 0;
    while (got < block_.size()) {
      const ssize_t r = posix().pread(fd_.get(), block_.data() + got, block_.size() - got,
                                      static_cast<off_t>(start + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) fail("scratch file");
      got += static_cast<std::size_t>(r);
    }
    window_from_ = start;
  }
  return block_.data() + (from - window_from_);
}

// The block to the end of the scratch file, opened with the first one.
void DayStore::spill() {
  if (!fd_) fd_ = open_scratch();
  const std::uint64_t file_end = end_ - block_.size();  // the bytes already in the file
  std::size_t put = 0;
  while (put < block_.size()) {
    const ssize_t w = posix().pwrite(fd_.get(), block_.data() + put, block_.size() - put,
                                     static_cast<off_t>(file_end + put));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) fail("scratch file");
    put += static_cast<std::size_t>(w);
  }
  block_.clear();
}

// A file in memory, as nothing else ever opens it and it goes with the
// process; where the system has none, a file in the temporary folder.
UniqueFd DayStore::open_scratch() {
  const int fd = ::memfd_create("qvdata-days", MFD_CLOEXEC);
  if (fd >= 0) return UniqueFd(fd);
  std::FILE* fp = std::tmpfile();
  if (!fp) fail("no scratch file");
  const int copy = ::fcntl(::fileno(fp), F_DUPFD_CLOEXEC, 0);
  std::fclose(fp);
  if (copy < 0) fail("no scratch file");
  return UniqueFd(copy);
}

void DayStore::fail(const char* what) {
  throw ToolError(std::string("qvdata: ") + what + ": " + std::strerror(errno));
}

}  // namespace qv::data

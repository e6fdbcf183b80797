// One open file descriptor with one owner: closed through the system-call
// seam when its owner lets it go, so that no way out of a function leaves a
// descriptor open.
#pragma once

#include <utility>

#include "console/records/posix_calls.h"

namespace qv {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held, if any, and holds `fd` instead.
  void reset(int fd = -1) {
    if (fd_ >= 0) posix().close(fd_);
    fd_ = fd;
  }
  // Closes it now: 0, or -1 with errno set when the close reports an error
  // (a write's last failure can show only here). Nothing is held after.
  int close() { return fd_ >= 0 ? posix().close(release()) : 0; }

 private:
  int fd_ = -1;
};

}  // namespace qv

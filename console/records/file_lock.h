// One writer at a time per data file, among all QUOVANT programs on one data
// folder: a writer holds the file's write lock for as long as it has the
// file's bytes in hand (from the reading its new file is made of to the
// commit), and a second writer is refused at once, told who holds it.
//
// The lock is an advisory lock of the system on the file itself (an open
// file description's lock, which goes with the process however it ends), so
// that no lock file is ever left in the folder. A replacement renamed over
// the file is a new file: it is locked before the rename, so the lock stands
// on whatever the name stands for, and a lock taken on a file that was
// replaced meanwhile is taken again on the new one. A file not there yet has
// no file to lock: its folder is locked until it is made. Where the file
// system gives no locks at all, writes go on as they always did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace qv {

// A descriptor held only for its lock, closed when let go. Its calls go
// round the system-call seam, so that the faults a test makes in a write
// stay the write's own.
class LockFd {
 public:
  LockFd() = default;
  explicit LockFd(int fd) : fd_(fd) {}
  ~LockFd() { reset(); }
  LockFd(LockFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LockFd& operator=(LockFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  LockFd(const LockFd&) = delete;
  LockFd& operator=(const LockFd&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  void reset();

 private:
  int fd_ = -1;
};

// Who holds a lock, as a program refused finds it: a data correction, the
// qvdata tool, or any other writer.
enum class Holder : std::uint8_t { Program = 0, Correction = 1, Qvdata = 2 };

class WriteLock {
 public:
  WriteLock() = default;  // holds nothing

  // The write lock of the data file `name` of `dir` (links followed, as a
  // write follows them), without waiting. Throws ConsoleError(InUse, name,
  // cause naming the holder) when another program holds it, and
  // CannotWrite (Cause::LinkLeadsNowhere) for a link that leads round in a
  // circle.
  // Taken again in this program, it is the same lock (a write inside a
  // correction holding it goes on); the holder is the first taker.
  static WriteLock take(const std::filesystem::path& dir, std::string_view name,
                        Holder holder = Holder::Program);
  // The same, but holding nothing where another program holds the lock.
  static WriteLock try_take(const std::filesystem::path& dir, std::string_view name,
                            bool& taken_elsewhere);

  bool held() const { return state_ != nullptr; }
  void release() { state_.reset(); }

  // For the record file writing: a lock on the file just made as `fd` (a
  // replacement before its rename, or a file an append created), on a copy
  // of the descriptor; nothing when this lock holds nothing or the file
  // system has no locks. Throws InUse when another program locked a file
  // just created first.
  LockFd lock_made_file(int fd, std::string_view name) const;
  // The data file is now the file `locked` stands on (the replacement in
  // its place): the lock stands on it, and the old file's or the folder's
  // is let go.
  void now_file(LockFd locked);

  struct State;

 private:
  explicit WriteLock(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace qv

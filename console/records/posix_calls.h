// The system calls behind the record files. Every one of them goes through
// the calls in force, so that a test can make any single call fail (a full
// disk, an I/O error) or end the process at it, and a fuzzer can serve a
// file from memory; the program itself always runs on the real calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace qv {

enum class SysCall {
  Open,
  Stat,
  Fstat,
  Read,
  Pread,
  Pwrite,
  Fsync,
  Ftruncate,
  Fchmod,
  Fchown,
  Mkstemp,
  Link,
  Rename,
  Unlink,
  Close,
};
const char* sys_call_name(SysCall call);

class PosixCalls {
 public:
  virtual ~PosixCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual int stat(const char* path, struct stat* st);
  virtual int fstat(int fd, struct stat* st);
  virtual ssize_t read(int fd, void* buf, std::size_t n);
  virtual ssize_t pread(int fd, void* buf, std::size_t n, off_t at);
  virtual ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at);
  virtual int fsync(int fd);
  virtual int ftruncate(int fd, off_t length);
  virtual int fchmod(int fd, mode_t mode);
  virtual int fchown(int fd, uid_t owner, gid_t group);
  virtual int mkstemp(char* pattern);
  virtual int link(const char* from, const char* to);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
  virtual int close(int fd);

 protected:
  // Asked before each call: 0 lets it run; an errno makes it fail with that
  // errno instead. EINTR is retried by the callers, never passed on.
  virtual int before(SysCall) { return 0; }
};

// The calls in force: the real ones unless a UsePosixCalls is alive.
PosixCalls& posix();

// For tests and fuzzers: `calls` are in force while this lives.
class UsePosixCalls {
 public:
  explicit UsePosixCalls(PosixCalls& calls);
  ~UsePosixCalls();
  UsePosixCalls(const UsePosixCalls&) = delete;
  UsePosixCalls& operator=(const UsePosixCalls&) = delete;

 private:
  PosixCalls* previous_;
};

}  // namespace qv

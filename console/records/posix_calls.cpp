// The real system calls, each first offered to before() so that a test can
// make it fail.
#include "console/records/posix_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qv {

namespace {
// Passes each file system call through an object that can be swapped at run time. posix() hands
// out the object in force, and UsePosixCalls replaces it for a scope. Each wrapper asks before()
// for an errno and, when it gets 0, returns the system's own result unchanged, so short counts and
// EINTR are left to the callers.
PosixCalls g_real;
PosixCalls* g_calls = &g_real;
}  // namespace

const char* sys_call_name(SysCall call) {
  switch (call) {
    case SysCall::Open: return "open";
    case SysCall::Stat: return "stat";
    case SysCall::Fstat: return "fstat";
    case SysCall::Read: return "read";
    case SysCall::Pread: return "pread";
    case SysCall::Pwrite: return "pwrite";
    case SysCall::Fsync: return "fsync";
    case SysCall::Ftruncate: return "ftruncate";
    case SysCall::Fchmod: return "fchmod";
    case SysCall::Fchown: return "fchown";
    case SysCall::Mkstemp: return "mkstemp";
    case SysCall::Link: return "link";
    case SysCall::Rename: return "rename";
    case SysCall::Unlink: return "unlink";
    case SysCall::Close: return "close";
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can warn
  // when a new one lacks its case.
  return "?";
}

PosixCalls& posix() { return *g_calls; }

// Only the address is kept, so `calls` must outlive this object. Nested uses must end in reverse
// order, since each puts back what it found.
UsePosixCalls::UsePosixCalls(PosixCalls& calls) : previous_(g_calls) { g_calls = &calls; }
UsePosixCalls::~UsePosixCalls() { g_calls = previous_; }

// Returns from the enclosing method: if before() gives ENOSPC, errno becomes ENOSPC, the result is
// -1 and the system call below is never made.
#define QV_BEFORE(call)       \
  if (int e = before(call)) { \
    errno = e;                \
    return -1;                \
  }

int PosixCalls::open(const char* path, int flags, mode_t mode) {
  QV_BEFORE(SysCall::Open);
  return ::open(path, flags, mode);
}
int PosixCalls::stat(const char* path, struct stat* st) {
  QV_BEFORE(SysCall::Stat);
  return ::stat(path, st);
}
int PosixCalls::fstat(int fd, struct stat* st) {
  QV_BEFORE(SysCall::Fstat);
  return ::fstat(fd, st);
}
ssize_t PosixCalls::read(int fd, void* buf, std::size_t n) {
  QV_BEFORE(SysCall::Read);
  return ::read(fd, buf, n);
}
ssize_t PosixCalls::pread(int fd, void* buf, std::size_t n, off_t at) {
  QV_BEFORE(SysCall::Pread);
  return ::pread(fd, buf, n, at);
}
ssize_t PosixCalls::pwrite(int fd, const void* buf, std::size_t n, off_t at) {
  QV_BEFORE(SysCall::Pwrite);
  return ::pwrite(fd, buf, n, at);
}
int PosixCalls::fsync(int fd) {
  QV_BEFORE(SysCall::Fsync);
  return ::fsync(fd);
}
int PosixCalls::ftruncate(int fd, off_t length) {
  QV_BEFORE(SysCall::Ftruncate);
  return ::ftruncate(fd, length);
}
int PosixCalls::fchmod(int fd, mode_t mode) {
  QV_BEFORE(SysCall::Fchmod);
  return ::fchmod(fd, mode);
}
int PosixCalls::fchown(int fd, uid_t owner, gid_t group) {
  QV_BEFORE(SysCall::Fchown);
  return ::fchown(fd, owner, group);
}
int PosixCalls::mkstemp(char* pattern) {
  QV_BEFORE(SysCall::Mkstemp);
  // The name is filled into `pattern` in place; O_CLOEXEC keeps the descriptor from programs
  // started by exec.
  return ::mkostemp(pattern, O_CLOEXEC);
}
int PosixCalls::link(const char* from, const char* to) {
  QV_BEFORE(SysCall::Link);
  return ::link(from, to);
}
int PosixCalls::rename(const char* from, const char* to) {
  QV_BEFORE(SysCall::Rename);
  return std::rename(from, to);
}
int PosixCalls::unlink(const char* path) {
  QV_BEFORE(SysCall::Unlink);
  return ::unlink(path);
}
int PosixCalls::close(int fd) {
  // The descriptor is gone even when close reports an error, as on Linux.
  const int r = ::close(fd);
  // Asked after the real close, so a made-up failure leaks no descriptor. A before() that returns
  // 0 must leave errno alone, or a real close error loses its cause.
  QV_BEFORE(SysCall::Close);
  return r;
}

#undef QV_BEFORE

}  // namespace qv

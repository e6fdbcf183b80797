// Interposed into a program under test: once the file named by
// QV_FAIL_TERMINAL_WRITE exists, the next write of a screen's worth to the
// terminal (standard output, 200 bytes or more) fails with EIO, as a flaky line or a terminal going
// away for a moment would make it fail, and the file is removed so that only one does.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  if (fd == STDOUT_FILENO && n >= 200) {
    const char* trigger = getenv("QV_FAIL_TERMINAL_WRITE");
    if (trigger && *trigger && access(trigger, F_OK) == 0 && unlink(trigger) == 0) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd, buf, n);
}

// Waiting for outside programs, printers, stop requests and resizes without
// polling: one pipe that a child's end (SIGCHLD), a stop request and a resize
// of the terminal write to wakes every wait the moment one happens.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "console/platform/posix.h"

namespace qv {

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake_read = -1;
volatile sig_atomic_t g_wake_write = -1;

// Async-signal-safe: one byte into the pipe (a full pipe wakes as well).
void wake_waits() {
  const int fd = g_wake_write;
  if (fd < 0) return;
  const int saved = errno;
  const char byte = 1;
  if (::write(fd, &byte, 1) < 0) {
  }
  errno = saved;
}

extern "C" void on_child_ended(int) { wake_waits(); }

void drain_wakes() {
  char bytes[64];
  while (g_wake_read >= 0 && ::read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void request_stop() {
  g_stop = 1;
  wake_waits();
}

bool stop_requested() { return g_stop != 0; }

void note_resize() {
  g_resized = 1;
  wake_waits();
}

void prepare_waits() {
  if (g_wake_read >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // waits then fall back on their limits
  g_wake_read = fds[0];
  g_wake_write = fds[1];
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_child_ended;
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &sa, nullptr);
}

Woken wait_for(pid_t pid, int* status, struct pollfd* fds, int nfds, int timeout_ms, bool stop_ends,
               bool resize_ends) {
  prepare_waits();
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  std::vector<pollfd> all(fds, fds + nfds);
  all.push_back(pollfd{g_wake_read, POLLIN, 0});
  for (;;) {
    // Emptied before looking, so that an end or a stop that comes after the
    // look leaves a byte that ends the poll below at once.
    drain_wakes();
    if (pid > 0) {
      const pid_t r = ::waitpid(pid, status, WNOHANG);
      if (r == pid) return Woken::ChildEnded;
      if (r < 0 && errno != EINTR) {
        *status = -1;
        return Woken::ChildEnded;
      }
    }
    if (stop_ends && stop_requested()) return Woken::Stop;
    if (resize_ends && g_resized) {
      g_resized = 0;
      return Woken::Resized;
    }
    int left = -1;
    if (timeout_ms >= 0) {
      const auto now = Clock::now();
      if (now >= until) return Woken::TimedOut;
      left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    }
    for (pollfd& p : all) p.revents = 0;
    // Without the wake pipe (it could not be made) a child's end is looked
    // for every tenth of a second.
    if (g_wake_read < 0 && pid > 0 && (left < 0 || left > 100)) left = 100;
    const int n =
        ::poll(all.data(), static_cast<nfds_t>(g_wake_read >= 0 ? all.size() : nfds), left);
    if (n < 0 && errno != EINTR) return Woken::TimedOut;
    for (int i = 0; i < nfds && n > 0; ++i) {
      if (all[static_cast<std::size_t>(i)].revents) {
        for (int j = 0; j < nfds; ++j) fds[j].revents = all[static_cast<std::size_t>(j)].revents;
        return Woken::Ready;
      }
    }
  }
}

bool pause_unless_stopped(int ms) {
  return wait_for(0, nullptr, nullptr, 0, ms, true) == Woken::Stop;
}

}  // namespace qv

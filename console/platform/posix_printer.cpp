// The printer stream: a file, a device, or a print command per printout.
// Lines are gathered and handed on in large blocks; no printer setting can
// keep the program waiting for ever.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/platform/posix.h"
#include "console/records/failure.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// Gathered lines are handed on once they fill this much.
constexpr std::size_t kBlock = 64 * 1024;
// The printing banner comes when a wait lasts longer than this.
constexpr auto kMoment = std::chrono::milliseconds(400);

std::string seconds(std::chrono::milliseconds ms) {
  const auto s = ms.count() / 1000;
  return s >= 1 ? std::to_string(s) + " s" : std::to_string(ms.count()) + " ms";
}

}  // namespace

PosixPrinter::PosixPrinter(std::string setting, std::filesystem::path dir,
                           std::chrono::milliseconds patience)
    : setting_(std::move(setting)), dir_(std::move(dir)), patience_(patience) {}

PosixPrinter::~PosixPrinter() {
  try {
    end_printout();
  } catch (...) {
  }
}

std::filesystem::path PosixPrinter::target() const {
  if (setting_.empty()) return dir_ / "LPT1.TXT";
  if (setting_.rfind("~/", 0) == 0) {
    // The home folder, as a shell would have made it had it expanded the "~".
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / setting_.substr(2);
  }
  return setting_;
}

std::string PosixPrinter::destination() const {
  if (!setting_.empty() && setting_[0] == '|') return setting_;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(target(), ec);
  return (ec ? target() : full).lexically_normal().string();
}

void PosixPrinter::fail(const std::string& detail) {
  failed_ = true;
  pending_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    end_child(child_, true, 500);
    child_ = -1;
  }
  if (capture_) std::fclose(capture_);
  capture_ = nullptr;
  throw ConsoleError(Failure::PrinterNotReady, "LPT1", detail);
}

void PosixPrinter::start() {
  waited_since_ = {};
  still_since_ = Clock::now();
  if (!setting_.empty() && setting_[0] == '|') {
    const std::string command = setting_.substr(1);
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) fail(std::strerror(errno));
    capture_ = std::tmpfile();
    if (!capture_) {
      ::close(pipefd[0]);
      ::close(pipefd[1]);
      fail(std::strerror(errno));
    }
    prepare_waits();
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(pipefd[0]);
      ::close(pipefd[1]);
      fail(std::strerror(errno));
    }
    if (pid == 0) {
      // A process group of its own: keys typed at the terminal are this
      // program's, which ends the command when the user stops.
      ::setpgid(0, 0);
      // The print command's own output never reaches the screen.
      ::dup2(pipefd[0], 0);
      ::dup2(::fileno(capture_), 1);
      ::dup2(::fileno(capture_), 2);
      ::signal(SIGPIPE, SIG_DFL);
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGCHLD, SIG_DFL);
      ::signal(SIGXFSZ, SIG_DFL);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(pipefd[0]);
    // Never blocked on a command that does not read: the wait is watched.
    ::fcntl(pipefd[1], F_SETFL, ::fcntl(pipefd[1], F_GETFL) | O_NONBLOCK);
    fd_ = pipefd[1];
    child_ = pid;
    return;
  }
  const std::filesystem::path path = target();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fail(path.string() + " is a folder");
  }
  // Opened without blocking: a FIFO that no one reads, or a device that is
  // off, answers at once instead of holding the program.
  fd_ =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd_ < 0 && errno == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    fail("no one is reading " + path.string());
  }
  if (fd_ < 0) fail(path.string() + ": " + std::strerror(errno));
}

void PosixPrinter::write_line(const std::string& line) {
  if (failed_) throw ConsoleError(Failure::PrinterNotReady, "LPT1");
  if (fd_ < 0) start();
  pending_ += line;
  pending_ += "\r\n";
  if (pending_.size() >= kBlock) send();
}

void PosixPrinter::send() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The printer has not taken what it was given yet.
      await(false, nullptr);
      continue;
    }
    if (n <= 0) {
      std::string why = n == 0 ? "nothing written" : std::strerror(errno);
      if (child_ > 0) {
        ::close(fd_);
        fd_ = -1;
        finish_command();  // reports what the command said, if it failed
      }
      fail(why);
    }
    done += static_cast<std::size_t>(n);
    still_since_ = Clock::now();
    waited_since_ = {};
  }
  pending_.clear();
}

void PosixPrinter::await(bool child_end, int* status) {
  const auto began = Clock::now();
  if (waited_since_ == Clock::time_point{}) waited_since_ = began;
  for (;;) {
    const auto now = Clock::now();
    const bool banner_due = waiting_ && now - waited_since_ >= kMoment;
    // After the first moment the waiting hook shows that it is printing and
    // looks at the keys: Esc stops the printout.
    if (banner_due && !waiting_()) {
      if (child_ > 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        end_child(child_, true, 500);
        child_ = -1;
      }
      fail("printing stopped");
    }
    if (now - still_since_ >= patience_) {
      const std::string waited = seconds(patience_);
      if (child_ > 0) {
        fail(child_end ? "the print command did not finish in " + waited
                       : "the print command took nothing for " + waited);
      }
      fail(target().string() + " took nothing for " + waited);
    }
    auto next = still_since_ + patience_;
    if (waiting_ && !banner_due) next = std::min(next, waited_since_ + kMoment);
    const int left =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
    pollfd fds[2];
    int nfds = 0;
    if (!child_end) fds[nfds++] = pollfd{fd_, POLLOUT, 0};
    if (banner_due && keyboard_fd_ >= 0) fds[nfds++] = pollfd{keyboard_fd_, POLLIN, 0};
    int ended = 0;
    const Woken w = wait_for(child_end ? child_ : 0, child_end ? status : &ended, fds, nfds,
                             left < 1 ? 1 : left, true);
    if (w == Woken::ChildEnded) return;
    if (w == Woken::Stop) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      if (child_ > 0) end_child(child_, true, 500);
      child_ = -1;
      if (capture_) std::fclose(capture_);
      capture_ = nullptr;
      pending_.clear();
      failed_ = true;
      throw Interrupted();
    }
    // The printer can take more (or is gone: the write says which).
    if (w == Woken::Ready && !child_end && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) return;
  }
}

void PosixPrinter::finish_command() {
  int status = 0;
  waited_since_ = {};
  still_since_ = Clock::now();
  await(true, &status);
  child_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::fclose(capture_);
    capture_ = nullptr;
    return;
  }
  // Show the first line the command wrote, so the user sees why.
  std::string said;
  std::rewind(capture_);
  for (int c = std::fgetc(capture_); c != EOF && c != '\n' && said.size() < 60;
       c = std::fgetc(capture_)) {
    if (c >= 32 && c < 127) said.push_back(static_cast<char>(c));
  }
  std::fclose(capture_);
  capture_ = nullptr;
  if (said.empty()) {
    said = WIFEXITED(status) ? "print command exit status " + std::to_string(WEXITSTATUS(status))
                             : "print command ended by a signal";
  }
  fail(said);
}

void PosixPrinter::end_printout() {
  const bool was_failed = failed_;
  failed_ = false;
  if (fd_ < 0) return;
  // However this printout ends, the next one starts afresh and says its own
  // reason if it fails too.
  struct NextStartsAfresh {
    bool& failed;
    ~NextStartsAfresh() { failed = false; }
  } afresh{failed_};
  if (!pending_.empty()) send();
  if (child_ > 0) {
    ::close(fd_);
    fd_ = -1;
    finish_command();
    ++printouts_;
    return;
  }
  const bool ok = ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
  const std::string why = ok ? "" : std::strerror(errno);
  ::close(fd_);
  fd_ = -1;
  if (!ok && !was_failed) fail(why);
  if (!was_failed) ++printouts_;
}

}  // namespace qv

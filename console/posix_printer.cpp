// The printer stream: a file, a device, or a print command per printout.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.h"
#include "console/posix.h"

namespace qv {

PosixPrinter::PosixPrinter(std::string setting, std::filesystem::path dir)
    : setting_(std::move(setting)), dir_(std::move(dir)) {}

PosixPrinter::~PosixPrinter() {
  try {
    end_printout();
  } catch (...) {
  }
}

void PosixPrinter::fail(const std::string& detail) {
  failed_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
  }
  if (capture_) std::fclose(capture_);
  capture_ = nullptr;
  throw ConsoleError(Failure::PrinterNotReady, "LPT1", detail);
}

void PosixPrinter::start() {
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
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(pipefd[0]);
    // Never blocked on a command that does not read: the wait is watched.
    ::fcntl(pipefd[1], F_SETFL, ::fcntl(pipefd[1], F_GETFL) | O_NONBLOCK);
    fd_ = pipefd[1];
    child_ = pid;
    waited_since_ = {};
    return;
  }
  std::filesystem::path target =
      setting_.empty() ? dir_ / "LPT1.TXT" : std::filesystem::path(setting_);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fail(target.string() + " is a folder");
  }
  fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(target.string() + ": " + std::strerror(errno));
}

void PosixPrinter::write_line(const std::string& line) {
  if (failed_) throw ConsoleError(Failure::PrinterNotReady, "LPT1");
  if (fd_ < 0) start();
  std::string bytes = line + "\r\n";
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && child_ > 0) {
      // The command has not taken what it was given yet.
      if (!wait_a_moment()) fail("printing stopped");
      continue;
    }
    if (n <= 0) {
      std::string why = std::strerror(errno);
      if (child_ > 0) {
        ::close(fd_);
        fd_ = -1;
        finish_command();  // reports what the command said, if it failed
      }
      fail(why);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A short sleep while the print command works; after the first moment the
// waiting hook shows that it is printing. A stop request, or the user
// stopping the printout, ends the command.
bool PosixPrinter::wait_a_moment() {
  const auto now = std::chrono::steady_clock::now();
  if (waited_since_ == std::chrono::steady_clock::time_point{}) waited_since_ = now;
  bool go_on = !stop_requested();
  if (go_on && waiting_ && now - waited_since_ >= std::chrono::milliseconds(400))
    go_on = waiting_();
  if (!go_on) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_child(child_, true, 500);
    child_ = -1;
    if (stop_requested()) {
      if (capture_) std::fclose(capture_);
      capture_ = nullptr;
      failed_ = true;
      throw Interrupted();
    }
    return false;
  }
  ::usleep(20 * 1000);
  return true;
}

void PosixPrinter::finish_command() {
  int status = 0;
  waited_since_ = {};
  for (;;) {
    const pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == child_ || (r < 0 && errno != EINTR)) break;
    if (!wait_a_moment()) fail("printing stopped");
  }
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
  if (child_ > 0) {
    ::close(fd_);
    fd_ = -1;
    finish_command();
    return;
  }
  const bool ok = ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd_);
  fd_ = -1;
  if (!ok && !was_failed) fail(std::strerror(errno));
}

}  // namespace qv

// The new daily file of an import, written through the console's record
// files so that a full disk, a failing disk, a kill or a crash leaves the old
// file or the new one.
#include "qvdata/new_daily_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "console/records/failure.h"
#include "console/records/posix_calls.h"
#include "console/records/record_file.h"
#include "console/records/record_lexer.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

// Ctrl-C, a hang-up or SIGTERM wait until the new file is in place or
// thrown away.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// Removes the file this run put where there was none; false when it is
// there still. Only a plain file is removed: a name that is a link was
// written through, and the link is the user's.
bool remove_new_file(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  return posix().unlink(file.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

namespace {

std::unique_ptr<RecordFile> open_to_read(const fs::path& path) {
  return RecordFile::open(path.has_parent_path() ? path.parent_path() : fs::path("."),
                          path.filename().string(), FileMode::Read);
}

}  // namespace

std::string own_line_end(const fs::path& path) {
  const std::unique_ptr<RecordFile> file = open_to_read(path);
  std::string line, end;
  while (file->read_line(line, end)) {
    if (!end.empty()) return end;
  }
  return std::string(kLineEnd);
}

void copy_old_lines(const fs::path& path, const LineSink& sink) {
  const std::unique_ptr<RecordFile> file = open_to_read(path);
  std::string line, end;
  while (file->read_line(line, end)) sink(line);
}

void write_daily_file(const fs::path& dir, const std::string& daily_name, bool existed,
                      bool keep_line_end, const char* doing,
                      const std::function<void(const LineSink&)>& fill) {
  try {
    SignalsHeld held;
    errno = 0;
    const std::string line_end =
        keep_line_end ? own_line_end(dir / daily_name) : std::string(kLineEnd);
    const std::unique_ptr<RecordFile> file = RecordFile::open(dir, daily_name, FileMode::Replace);
    // The lines go to the file a run at a time, each with its line end.
    constexpr std::size_t kRun = 64 * 1024;
    std::string lines;
    fill([&](const std::string& line) {
      lines += line;
      lines += line_end;
      if (lines.size() >= kRun) file->write_lines(lines);
    });
    if (!lines.empty()) file->write_lines(lines);
    file->commit();
  } catch (const ConsoleError& e) {
    // A failed sync carries no detail of its own; its errno is still there.
    const int err_no = errno;
    const std::string detail = !e.detail().empty() ? e.detail()
                               : err_no != 0       ? std::strerror(err_no)
                                                   : "";
    // After the new bytes were in place nothing can say which file stands:
    // the user is told to look before importing again. A new file put in
    // place whose rename could not be made durable, nor taken back, is taken
    // away once more (it is this run's: a plain file where there was none,
    // never a link that stood there); where that fails too, it may stand.
    bool may_be_written = e.failure() == Failure::MayBeWritten;
    if (may_be_written && !existed) may_be_written = !remove_new_file(dir / daily_name);
    throw ToolError(where(daily_name) + "cannot " + doing + " the days" +
                    (detail.empty() ? "" : " (" + detail + ")") +
                    (may_be_written ? ", the new days may be in it: check it before importing again"
                     : existed      ? ", left as it was"
                                    : ", no file made"));
  }
}

}  // namespace qv::data

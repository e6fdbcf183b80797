// The new daily file of an import, written through the console's record
// files so that a full disk, a failing disk, a kill or a crash leaves the old
// file or the new one.
#include "qvdata/new_daily_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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

void copy_old_lines(const fs::path& path, const std::string& name, const LineSink& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(where(name) + std::strerror(errno));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t mark = line.find(kEofMark);
    const bool at_mark = mark != std::string::npos;
    if (at_mark) line.resize(mark);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!at_mark || !line.empty()) sink(line);
    if (at_mark) return;
  }
  if (in.bad()) throw ToolError(where(name) + std::strerror(errno));
}

void write_daily_file(const fs::path& dir, const std::string& daily_name, bool existed,
                      const char* doing, const std::function<void(const LineSink&)>& fill) {
  try {
    SignalsHeld held;
    errno = 0;
    const std::unique_ptr<RecordFile> file = RecordFile::open(dir, daily_name, FileMode::Replace);
    fill([&](const std::string& line) { file->write_line(line); });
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

// The new daily file of an import, written through the console's record
// files so that a full disk, a failing disk, a kill or a crash leaves the old
// file or the new one.
#include "qvdata/new_daily_file.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "console/records/failure.h"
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
    // A new file whose rename could not be made durable is taken away
    // again: where there was no file, a failure leaves none.
    if (!existed) {
      std::error_code ec;
      fs::remove(dir / daily_name, ec);
    }
    // After the new bytes were in place nothing can say which file stands:
    // the user is told to look before importing again.
    const bool may_be_written = existed && e.failure() == Failure::MayBeWritten;
    throw ToolError(where(daily_name) + "cannot " + doing + " the days" +
                    (detail.empty() ? "" : " (" + detail + ")") +
                    (may_be_written ? ", the new days may be in it: check it before importing again"
                     : existed      ? ", left as it was"
                                    : ", no file made"));
  }
}

}  // namespace qv::data

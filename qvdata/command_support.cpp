// The pieces qvdata's commands share.
#include "qvdata/command_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/currency_argument.h"
#include "cli/quote.h"
#include "console/records/failure.h"
#include "console/records/record_file.h"  // resolve_data_file, remove_leftovers
#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

void check_folder(const Options& o, bool to_write) {
  const std::string shown = o.dir_given ? quoted(o.dir.string(), kNameBytes) : "the current folder";
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing filesystem_error, so the folder's
  // trouble reaches the user as a ToolError.
  const fs::file_status st = fs::status(o.dir, ec);
  if (!fs::exists(st)) throw ToolError("qvdata: " + shown + ": no such folder");
  if (!fs::is_directory(st)) throw ToolError("qvdata: " + shown + ": not a folder");
  // Making or replacing a file in a folder needs search permission as well as write permission, so
  // both are asked for.
  if (to_write && ::access(o.dir.c_str(), W_OK | X_OK) != 0) {
    throw ToolError("qvdata: " + shown + ": cannot write in this folder (" + std::strerror(errno) +
                    ")");
  }
}
WriteLock hold_for_writing(const fs::path& dir, const std::string& name) {
  WriteLock lock;
  try {
    lock = WriteLock::take(dir, name, Holder::Qvdata);
  } catch (const ConsoleError& e) {
    // The lock returned here is still the default-made one, and the leftovers are left alone.
    if (e.failure() != Failure::InUse) return lock;  // a name that leads nowhere: the write says so
    if (e.cause() == Cause::FolderBusy) {
      throw ToolError("qvdata: " + name +
                      " cannot be made while another QUOVANT program makes a file in its folder");
    }
    throw ToolError("qvdata: " + name +
                    (e.cause() == Cause::HeldByCorrection
                         ? " is being corrected in QVMAIN"
                         : " is being written by another QUOVANT program"));
  }
  // Reached only once the lock is taken, so that another program's half-written files are not
  // removed under it.
  remove_leftovers(dir, name);
  return lock;
}

fs::path existing_daily_file(const Options& o) {
  const Currency& cur = *o.currency;
  check_folder(o, false);
  const fs::path path = resolve_data_file(o.dir, cur.daily_file);
  std::error_code ec;
  // With ec given, a lookup that fails counts as a missing file.
  if (!fs::exists(path, ec)) {
    throw ToolError(cli::no_daily_file_text(path.filename().string(), o.dir.string()));
  }
  return path;
}

std::string count(long n, const char* one, const char* many) {
  // Only 1 takes the singular: 0 gives "0 records".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string span_of(long days, DayNumber first, DayNumber last) {
  // With no days, first and last are never looked at.
  if (days == 0) return "";
  return " (" + iso_date(first) + (last != first ? " to " + iso_date(last) : "") + ")";
}

void say(std::FILE* to, std::string_view text) {
  // Text is quoted whole, and the line end added afterwards, so callers pass none.
  const std::string shown = quoted(text, kNoCut);
  std::fwrite(shown.data(), 1, shown.size(), to);
  std::fputc('\n', to);
}

}  // namespace qv::data

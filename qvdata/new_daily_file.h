// The daily file an import writes: built whole beside the old one and
// renamed over it, the old file's lines copied as they stand.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qv::data {

// Where the lines of a new daily file go: to the file being built, or to
// standard output for a dry run.
using LineSink = std::function<void(const std::string&)>;

// A daily file's own line end: that of its first line that has one (LF,
// CR LF, CR alone or CR CR LF), CR LF for a file with none. Throws
// ConsoleError when the file cannot be read.
std::string own_line_end(const std::filesystem::path& path);

// The old daily file's lines as they stand, without their line ends, read
// through the record files up to an end-of-file mark (nothing but filler
// stands behind one, as the reading checked). Throws ConsoleError when the
// file cannot be read.
void copy_old_lines(const std::filesystem::path& path, const LineSink& sink);

// The new daily file built beside the old one by `fill`, synced and renamed
// over it; any failure leaves the old file (or none, where there was none).
// Each line is ended by the old file's own line end where `keep_line_end`
// says so, else by CR LF. `doing` names the write in the message ("append",
// "merge", "write").
void write_daily_file(const std::filesystem::path& dir, const std::string& daily_name, bool existed,
                      bool keep_line_end, const char* doing,
                      const std::function<void(const LineSink&)>& fill);

}  // namespace qv::data

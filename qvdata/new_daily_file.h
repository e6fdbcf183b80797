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

// The old daily file's lines as they stand, up to an end-of-file mark (code
// 26; nothing but blanks stands behind one, as the reading checked), each
// ended with CR LF as the console writes them.
void copy_old_lines(const std::filesystem::path& path, const std::string& name,
                    const LineSink& sink);

// The new daily file built beside the old one by `fill`, synced and renamed
// over it; any failure leaves the old file (or none, where there was none).
// `doing` names the write in the message ("append", "merge", "write").
void write_daily_file(const std::filesystem::path& dir, const std::string& daily_name, bool existed,
                      const char* doing, const std::function<void(const LineSink&)>& fill);

}  // namespace qv::data

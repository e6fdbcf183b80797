// Walking a daily file one day at a time, and rebuilding a daily file from
// the correction's temporary file.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/records/record_file.h"
#include "marketdata/records.h"

namespace qv {
class Console;

// The next day of the daily file open for reading as `number` into `rec`;
// false, with `rec` untouched, once the file is at its end. Reads stream
// through the file, so memory stays the same for any length of history.
bool next_day(Console& con, int number, DailyRecord& rec);

// Writes the daily file `daily_file` again from every record of
// `temp_file`, one line each in the daily file's form. The new file is
// written beside the old one and renamed over it once it is whole and on
// disk, so at every moment the daily file is the old one or the new one; the
// temporary file stays as it is. On a failure (a temporary file missing or
// holding a value that is not a number, a full disk) every open file is
// closed, the daily file is left as it was, and the ConsoleError goes on.
// With `read_as` (the daily file as the days were read from it), a daily
// file that changed since is not replaced: what changed it would be lost
// (CannotWrite, kChangedSinceRead). Returns the days written.
std::size_t rebuild_daily_file(Console& con, std::string_view temp_file,
                               std::string_view daily_file, const FileIdentity* read_as = nullptr);

}  // namespace qv

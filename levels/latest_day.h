// The latest day of a currency's daily file, read into the current record
// by the level screens.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Opens `daily_file` for reading as file number 1, runs the read loop to its
// last record into the current record and closes the file. A file that is
// missing or cannot be read (a value that is not a number, a last record cut
// short) is reported with a one-line message naming it and a key; the
// current record is then left as it was. True when the day was read.
bool read_latest_day(Console& con, SharedRecords& records, const char* daily_file);

}  // namespace qv

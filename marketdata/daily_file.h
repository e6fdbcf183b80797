// Reading and writing daily and contract records: through the console's text
// record files, and by name for the one-pass read to the last record and the
// care an append takes with a file edited by hand; and the price scaling of
// the screens that accept prices typed in points.
#pragma once

#include <cstdint>

#include "marketdata/state.h"

namespace qv {
class Console;

// One record of seven values from an open file.
void read_daily_record(Console& con, int number, DailyRecord& rec);
// The read loop: every record in turn into `rec`, so that it ends holding
// the file's last record; an empty file leaves `rec` untouched.
void read_to_last_record(Console& con, int number, DailyRecord& rec);
// Opens `file` for reading as `number`, runs the read loop and closes it.
// The loop runs as one streaming pass (scan_to_last_record); on a failure
// `rec` is left as it was.
void read_last_record_of(Console& con, const char* file, int number, DailyRecord& rec);
// The read loop over the whole of `file` in one streaming pass, at the speed
// of a plain scan of the file: every value is checked as the read loop checks
// it, and `rec` ends holding the last record (untouched when the file holds
// none or the scan fails). Throws ConsoleError: FileNotFound, BadValue, or
// ReadPastEnd when the last record is cut short.
void scan_to_last_record(Console& con, const char* file, DailyRecord& rec);
void write_daily_record(Console& con, int number, const DailyRecord& rec);

// Reads the first contract record of `file` (opened and closed as `number`).
void read_contract_pair(Console& con, const char* file, int number, ContractPair& pair);

// A price typed in points (65.43) becomes its decimal quotation (.6543):
// each of open, high, low and close greater than 2 is multiplied by 0.01.
void scale_prices(DailyRecord& rec);

// Where a new day goes in a daily file that may have been edited by hand:
// the length the readers see, and whether its last line still lacks a line
// end (a new record glued onto it would merge two days into one).
struct AppendPoint {
  std::uintmax_t size = 0;
  bool needs_line_end = false;
};

// Makes the end of `file` ready for a new day and says where it goes. A file
// written by an old editor may end in end-of-file marks (code 26), behind
// which every reader stops: they are cut off, so the new day is seen. Throws
// ConsoleError(BadValue) when values stand behind such a mark (cutting them
// would lose them, appending behind them would hide the new day). A missing
// file is an empty one.
AppendPoint prepare_daily_append(Console& con, const char* file);
// Writes `rec` to `number`, opened for appending at `at`: a line end first
// when the last line has none, then the record line.
void append_daily_record(Console& con, int number, const AppendPoint& at, const DailyRecord& rec);
// After a failed append: cuts `file` back to its length at `at`, so that no
// half-written line is left for the next day to be glued onto.
void undo_daily_append(Console& con, const char* file, const AppendPoint& at);

}  // namespace qv

// Reading and writing daily and contract records through the console's text
// record files, and the price scaling of the screens that accept prices typed
// in points.
#pragma once

#include "marketdata/records.h"

namespace qv {
class Console;
class RecordFile;
class RecordFiles;

// One record of seven values from an open file.
void read_daily_record(Console& con, int number, DailyRecord& rec);
// The read loop on the open file `number`: every record in turn into `rec`,
// so that it ends holding the file's last record, in one streaming pass
// (Console::read_to_last_record). An empty file or a failure leaves `rec`
// untouched.
void read_to_last_record(Console& con, int number, DailyRecord& rec);
// The next day of a daily file open for reading into `rec`; false at its
// end. A failure names the day by its number in the file, `record` (from 1):
// the ConsoleError again, its detail "record 12" or "record 12: ...".
bool read_numbered_day(RecordFile& in, DailyRecord& rec, long record);
// Opens `file` for reading as `number`, runs the read loop and closes it.
void read_last_record_of(Console& con, const char* file, int number, DailyRecord& rec);
// One record line on a file opened for appending or replacing.
void write_daily_record(Console& con, int number, const DailyRecord& rec);
void write_daily_record(RecordFiles& files, int number, const DailyRecord& rec);

// Reads the first contract record of `file` (opened and closed as `number`).
void read_contract_pair(Console& con, const char* file, int number, ContractPair& pair);

// A price typed in points (65.43) becomes its decimal quotation (.6543):
// each of open, high, low and close greater than 2 is multiplied by 0.01.
void scale_prices(DailyRecord& rec);

}  // namespace qv

// Reading the latest day for the level screens.
#include "levels/latest_day.h"

#include <string>

#include "console/kit/message.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "marketdata/daily_file.h"
#include "marketdata/records.h"

namespace qv {

namespace {

// Reads the last record of a daily file as file number 1 and makes it the current record, or turns
// a ConsoleError into a message and a false result.
constexpr int kDailyFile = 1;

std::string read_failure_text(const ConsoleError& err, const char* file) {
  if (err.failure() == Failure::ReadPastEnd) {
    return std::string("THE LAST RECORD OF ") + file + " IS INCOMPLETE";
  }
  return err.message();
}

}  // namespace

bool read_latest_day(Console& con, SharedRecords& records, const char* daily_file) {
  // The read fills a copy, so a record left half read by a throw does not reach records.current.
  DailyRecord latest = records.current;
  try {
    read_last_record_of(con, daily_file, kDailyFile, latest);
  } catch (const ConsoleError& err) {
    // A throw can leave the file open, so its number is released before the message is shown.
    con.close_file({kDailyFile});
    show_message(con, read_failure_text(err, daily_file));
    return false;
  }
  records.current = latest;
  return true;
}

}  // namespace qv

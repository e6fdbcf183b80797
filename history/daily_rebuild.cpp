// The day-by-day walk and the rebuild of a daily file through the console's
// record files: the temporary file is read record by record and the daily
// file replaced whole.
#include "history/daily_rebuild.h"

#include "console/kit/scoped_file.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "marketdata/daily_file.h"

namespace qv {

namespace {
constexpr int kDailyFile = 1;
constexpr int kTempFile = 2;
constexpr std::size_t kDailyValues = 7;  // a day's record: date, four prices, volume, interest
}  // namespace

bool next_day(Console& con, int number, DailyRecord& rec) {
  if (con.at_end(number)) return false;
  read_daily_record(con, number, rec);
  return true;
}

std::size_t rebuild_daily_file(Console& con, std::string_view temp_file,
                               std::string_view daily_file, const FileIdentity* read_as) {
  ScopedFile temp(con, temp_file, FileMode::Read, kTempFile);
  ScopedFile daily(con, daily_file, FileMode::Replace, kDailyFile);
  // Looked at once the daily file is this program's to write.
  if (read_as && data_file_identity(con.data_dir(), daily_file) != *read_as) {
    throw ConsoleError(Failure::CannotWrite, std::string(daily_file), Cause::ChangedSinceRead);
  }
  // Each day's seven values go across as they stand where they are in file
  // form already (the temporary file is written in it), with hand-typed
  // zeros and a "+" dropped where that is all that differs, and are read and
  // formatted anew only where neither holds; every value is still checked.
  const std::size_t days = con.copy_records(kTempFile, kDailyFile, kDailyValues);
  temp.commit();
  daily.commit();  // the new daily file takes the old one's place
  return days;
}

}  // namespace qv

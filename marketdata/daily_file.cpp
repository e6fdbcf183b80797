// Daily and contract records on disk: one comma-separated line each, read
// and written through the console's record files (which also see to it that
// an appended day lands on a line of its own where every reader finds it).
#include "marketdata/daily_file.h"

#include <string>
#include <tuple>

#include "console/kit/scoped_file.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/records/record_file.h"

namespace qv {

bool read_numbered_day(RecordFile& in, DailyRecord& rec, long record) {
  try {
    if (in.at_end()) return false;
    for (float* v : daily_fields(rec)) *v = in.read_number();
    return true;
  } catch (const ConsoleError& e) {
    throw ConsoleError(
        e.failure(), e.name(),
        "record " + std::to_string(record) + (e.detail().empty() ? "" : ": " + e.detail()));
  }
}

void read_daily_record(Console& con, int number, DailyRecord& rec) {
  std::apply([&](auto*... field) { con.read_values(number, {field...}); }, daily_fields(rec));
}

void read_to_last_record(Console& con, int number, DailyRecord& rec) {
  std::apply([&](auto*... field) { con.read_to_last_record(number, {field...}); },
             daily_fields(rec));
}

void read_last_record_of(Console& con, const char* file, int number, DailyRecord& rec) {
  const ScopedFile f(con, file, FileMode::Read, number);
  read_to_last_record(con, number, rec);
}

void write_daily_record(Console& con, int number, const DailyRecord& rec) {
  write_daily_record(con.files(), number, rec);
}

void write_daily_record(RecordFiles& files, int number, const DailyRecord& rec) {
  std::apply([&](auto... value) { files.write_record(number, {value...}); }, daily_values(rec));
}

void read_contract_pair(Console& con, const char* file, int number, ContractPair& pair) {
  const ScopedFile f(con, file, FileMode::Read, number);
  con.read_values(number, {&pair.high, &pair.low});
}

void scale_prices(DailyRecord& rec) {
  for (float* p : {&rec.open, &rec.high, &rec.low, &rec.close}) {
    if (*p > 2) *p = *p * 0.01f;
  }
}

}  // namespace qv

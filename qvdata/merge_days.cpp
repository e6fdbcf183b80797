// The merge of an import: the old daily file read record by record beside
// the scratch store of the new days.
#include "qvdata/merge_days.h"

#include <optional>

#include "marketdata/daily_file.h"
#include "qvdata/daily_reader.h"
#include "qvdata/file_form.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

bool same_values(const DailyRecord& a, const DailyRecord& b) {
  return daily_values(a) == daily_values(b);
}

}  // namespace

Added merge_days(const fs::path& daily_path, const std::string& daily_name, bool exists, Rows& rows,
                 const std::string& csv_shown, Problems& conflicts, const LineSink& sink,
                 const LineSink& added_sink) {
  std::optional<DailyFileReader> old;
  if (exists) old.emplace(daily_path, daily_name);
  DayStore& store = rows.store();
  store.start_reading(rows.newest_first());
  DailyRecord o, n;
  long n_line = 0;
  std::string n_text;  // the new record's daily line
  // An old record's line: its date, then the other values' forms as the
  // reading found them (their own text where that is their file form).
  std::string o_line;
  const auto next_old = [&] {
    o_line.clear();
    if (!old->next(o, o_line)) return false;
    std::string date;
    append_file_form(date, o.date);
    o_line.insert(0, date);
    return true;
  };
  bool have_old = old && next_old();
  bool have_new = store.next(n, n_line, n_text);
  Added added;
  while (have_old || have_new) {
    const DayNumber od = have_old ? *day_of_yymmdd(o.date) : 0;
    const DayNumber nd = have_new ? *day_of_yymmdd(n.date) : 0;
    if (have_old && (!have_new || od < nd)) {
      sink(o_line);
      have_old = next_old();
    } else if (have_new && (!have_old || nd < od)) {
      sink(n_text);
      added_sink(n_text);
      if (added.days++ == 0) added.first = nd;
      added.last = nd;
      have_new = store.next(n, n_line, n_text);
    } else {
      if (!same_values(o, n)) {
        conflicts.add("in both files with other values",
                      where(csv_shown, n_line) + iso_date(nd) + " is in " + daily_name + " (line " +
                          std::to_string(old->record_line()) + ") with other values: " + o_line +
                          " there, " + n_text + " here");
      }
      sink(o_line);
      have_old = next_old();
      have_new = store.next(n, n_line, n_text);
    }
  }
  return added;
}

}  // namespace qv::data

// The currency path of the daily support and resistance menu.
#include "levels/daily_levels.h"

#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/frame.h"
#include "console/message.h"
#include "levels/level_sheet.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "marketdata/records.h"

namespace qv {

namespace {

constexpr int kDailyFile = 1;

// Keeps the daily file open from the read until the sheet is left, and
// closes it whatever way the sheet is left.
class OpenDailyFile {
 public:
  explicit OpenDailyFile(Console& con) : con_(con) {}
  ~OpenDailyFile() { con_.close_file({kDailyFile}); }
  OpenDailyFile(const OpenDailyFile&) = delete;
  OpenDailyFile& operator=(const OpenDailyFile&) = delete;

 private:
  Console& con_;
};

std::string read_failure_text(const ConsoleError& err, const char* file) {
  if (err.what() == Failure::ReadPastEnd) {
    return std::string("THE LAST RECORD OF ") + file + " IS INCOMPLETE";
  }
  return err.message();
}

// The read loop over the daily file into the current record. A file that
// cannot be opened or read leaves the current record as it was.
bool read_latest_day(Console& con, SharedRecords& state, const Currency& currency) {
  DailyRecord latest = state.current;
  try {
    con.open_file(currency.daily_file, FileMode::Read, kDailyFile);
    read_to_last_record(con, kDailyFile, latest);
  } catch (const ConsoleError& err) {
    con.close_file({kDailyFile});
    show_message(con, read_failure_text(err, currency.daily_file));
    return false;
  }
  state.current = latest;
  return true;
}

float ask_forward(Console& con) {
  con.clear_screen();
  draw_full_frame(con);
  con.locate(10, 33);
  const float forward = con.read_number("ENTER FORWARD");
  con.clear_screen();
  return forward;
}

}  // namespace

void run_daily_levels(Console& con, SharedRecords& state, const Currency& currency) {
  OpenDailyFile file(con);
  if (!read_latest_day(con, state, currency)) return;
  if (currency.levels.in_points) scale_prices(state.current);
  const DailyRecord& day = state.current;
  const float forward = ask_forward(con);
  const std::optional<SheetFigures> figures =
      work_out_sheet(con, day.high, day.low, day.close, forward, currency.cash);
  if (!figures) return;
  show_sheet(con, *figures, &currency, day.date);
  offer_copy(con, *figures, &currency);
}

}  // namespace qv

// The currency path of the daily support and resistance menu.
#include "levels/daily_levels.h"

#include <string>

#include "console/kit/frame.h"
#include "console/model/console.h"
#include "levels/latest_day.h"
#include "levels/level_sheet.h"
#include "levels/sheet_rules.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {

namespace {

// The screen is cleared again after the answer, so whatever follows starts on an empty one.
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
  if (!read_latest_day(con, state, currency.daily_file)) return;
  // The scaling works on the shared record itself, so it must come before the figures are worked
  // out, and the scaled prices stay there after the sheet is left.
  scale_for_pivots(currency, state.current);
  const DailyRecord& day = state.current;
  const float forward = ask_forward(con);
  const std::optional<SheetFigures> figures =
      work_out_sheet(con, day.high, day.low, day.close, forward, currency.cash);
  // Without figures there is no sheet to show or copy.
  if (!figures) return;
  show_sheet(con, *figures, &currency, day.date);
  offer_copy(con, *figures, &currency);
}

}  // namespace qv

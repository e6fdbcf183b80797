// A day's line and the failure step of the data history screens.
#include "history/history_screens.h"

#include "console/failure.h"
#include "console/message.h"

namespace qv {

void print_day_values(Console& con, const DailyRecord& day, const DayLayout& at, Dest dest) {
  con.print_spaces(at.before_open, dest);
  con.print_masked(at.price_mask, day.open, Ending::Stay, dest);
  for (float price : {day.high, day.low}) {
    con.print_spaces(at.between_prices, dest);
    con.print_masked(at.price_mask, price, Ending::Stay, dest);
  }
  con.print_spaces(at.before_close, dest);
  con.print_masked(at.price_mask, day.close, Ending::Stay, dest);
  con.print_spaces(at.before_volume, dest);
  con.print_masked("######", day.volume, Ending::Stay, dest);
  con.print_spaces(at.before_open_interest, dest);
  con.print_masked("######", day.open_interest, Ending::Newline, dest);
}

void report_failure(Console& con, const ConsoleError& err) {
  con.abandon_files();
  show_failure(con, err);
}

}  // namespace qv

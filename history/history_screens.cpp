// A day's line and the failure step of the data history screens.
#include "history/history_screens.h"

#include "console/kit/message.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"

namespace qv {

namespace {

// A field behind the one before it: its blanks, then its value in `mask`. A
// value that fills its mask (a volume of 100000) where the layout has no
// blanks in front is kept apart from the field before by one blank.
void print_field(Console& con, int blanks, std::string_view mask, float value, Ending ending,
                 Dest dest) {
  const std::string text = format_masked(mask, value);
  if (blanks == 0 && !text.empty() && text.front() != ' ') blanks = 1;
  con.print_spaces(blanks, dest);
  con.print_text(text, ending, dest);
}

}  // namespace

void print_day_values(Console& con, const DailyRecord& day, const DayLayout& at, Dest dest) {
  con.print_spaces(at.before_open, dest);
  con.print_masked(at.price_mask, day.open, Ending::Stay, dest);
  for (float price : {day.high, day.low}) {
    print_field(con, at.between_prices, at.price_mask, price, Ending::Stay, dest);
  }
  print_field(con, at.before_close, at.price_mask, day.close, Ending::Stay, dest);
  print_field(con, at.before_volume, "######", day.volume, Ending::Stay, dest);
  print_field(con, at.before_open_interest, "######", day.open_interest, Ending::Newline, dest);
}

}  // namespace qv

// Pieces shared by the data history and correction screens: a stored day's
// values on one line, and the failure step.
#pragma once

#include <string_view>

#include "console/model/console.h"
#include "marketdata/records.h"

namespace qv {

// How a day's values stand on a line: the mask of the four prices, and the
// blanks in front of each value (the volume and the open interest go
// through "######").
struct DayLayout {
  std::string_view price_mask;
  int before_open, between_prices, before_close, before_volume, before_open_interest;
};

// The day's open, high, low and close, volume and open interest, each after
// its blanks, ending the line; a value behind another is never printed
// against it (one blank where the layout has none and the value fills its
// mask).
void print_day_values(Console& con, const DailyRecord& day, const DayLayout& at,
                      Dest dest = Dest::screen());

}  // namespace qv

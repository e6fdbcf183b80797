// The support and resistance sheet shared by the daily and the controlled
// screens: working out its figures, showing it, the copy prompt and the
// printed copy.
#pragma once

#include <optional>
#include <string_view>

#include "console/model/console.h"
#include "levels/pivot_levels.h"
#include "marketdata/currency.h"

namespace qv {

// The nine futures levels of a sheet and their cash values.
struct SheetFigures {
  LevelSheet futures;
  LevelSheet cash;
};

// Works out the sheet from a high, a low, a close and the forward typed in
// points. When a figure cannot be computed (a level equal to the forward
// adjustment under the reciprocal, prices so large the levels overflow, or
// so small their reciprocal cash values do) it says so on the screen, waits
// for a key and gives none.
std::optional<SheetFigures> work_out_sheet(Console& con, float high, float low, float close,
                                           float forward, CashForm form);

// Prints the sheet from the top of the cleared screen. With a currency it
// carries the currency's heading and the DATE line of `date`; without one
// (the controlled sheet) both are left out and everything moves up two rows.
void show_sheet(Console& con, const SheetFigures& figures, const Currency* currency, float date);

// One level line of a sheet or its copy: the label, the futures level
// through "#.####", `gap` blanks, the cash value through "#.####".
void print_level_line(Console& con, Dest dest, std::string_view label, float futures, float cash,
                      int gap = 6);

// The copy prompt under the sheet: on P the copy is printed and the user
// presses a key; on M nothing more happens. A printer that is not ready is
// reported on the screen with a key to go on. Either way the caller goes
// back to its menu afterwards.
void offer_copy(Console& con, const SheetFigures& figures, const Currency* currency);

}  // namespace qv

// The controlled support and resistance screen.
#include "levels/controlled_levels.h"

#include <optional>
#include <string>

#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "levels/level_sheet.h"
#include "marketdata/records.h"

namespace qv {

namespace {

struct TypedDay {
  float high, low, close;
};

// The input screen once: none when any of the three prices is typed as 0.
std::optional<TypedDay> ask_prices(Console& con) {
  con.clear_screen();
  // Too long for the rest of row 4: the title lands on row 5 from column 1,
  // its letters in columns 24 to 56, over the rule.
  con.locate(4, 27);
  con.print_text(indented(23, "CONTROLLED SUPPORT AND RESISTANCE   "));
  con.locate(6, 24);
  con.print_text(cp437::repeat(cp437::kHLine, 33));
  TypedDay day{};
  con.locate(9, 30);
  day.high = con.read_number("ENTER HIGH");
  if (day.high == 0) return std::nullopt;
  con.locate(10, 30);
  day.low = con.read_number("ENTER LOW");
  if (day.low == 0) return std::nullopt;
  con.locate(11, 30);
  day.close = con.read_number("ENTER CLOSE");
  if (day.close == 0) return std::nullopt;
  return day;
}

}  // namespace

void run_controlled_levels(Console& con, SharedRecords& state) {
  std::optional<TypedDay> day = ask_prices(con);
  while (!day) day = ask_prices(con);
  state.current.high = day->high;
  state.current.low = day->low;
  state.current.close = day->close;
  con.locate(13, 30);
  const float forward = con.read_number("ENTER FORWARD");
  con.clear_screen();
  const std::optional<SheetFigures> figures =
      work_out_sheet(con, day->high, day->low, day->close, forward, CashForm::Reciprocal);
  if (!figures) return;
  show_sheet(con, *figures, nullptr, 0);
  offer_copy(con, *figures, nullptr);
}

}  // namespace qv

// The weekly pivot screen.
#include "levels/weekly_screen.h"

#include "console/kit/frame.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "levels/weekly_pivot.h"

namespace qv {

// Takes three prices as floats on fixed rows and passes them to weekly_pivot in the order typed.
// Ending::Stay keeps the cursor on the label's row, so the number lands beside PIVOT rather than
// below it.
void run_weekly_pivot(Console& con) {
  open_menu_screen(con);
  con.locate(5, 34);
  con.print_text("WEEKLY PIVOT");
  con.locate(8, 30);
  const float high = con.read_number("WEEK'S HIGH");
  con.locate(9, 30);
  const float low = con.read_number("WEEK'S LOW ");
  con.locate(10, 30);
  const float close = con.read_number("WEEK'S CLOSE");
  con.locate(13, 30);
  con.print_text("PIVOT", Ending::Stay);
  con.print_number(weekly_pivot(high, low, close));
  con.locate(20, 30);
  con.print_text("PRESS ANY KEY", Ending::Stay);
  con.wait_any_key();
}

}  // namespace qv

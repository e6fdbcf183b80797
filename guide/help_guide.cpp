// The help guide's flow over the page graph, leaving, and printing the guide.
#include "guide/help_guide.h"

#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/model/console.h"
#include "guide/guide_printout.h"
#include "guide/page_graph.h"
#include "guide/page_screen.h"

namespace qv {

namespace {

// The whole guide to the printer while the title page stays on the screen;
// the screen is cleared before the closing block. A printer that is not
// ready ends the printout with a message; the program then ends as after
// printing.
void print_guide(Console& con) {
  con.clear_screen();
  con.set_text_mode();
  draw_full_frame(con);
  draw_title_texts(con, false);
  try {
    for (const std::string& line : printed_guide()) con.print_line(line);
    con.clear_screen();
    for (const std::string& line : printed_closing()) con.print_line(line);
    con.end_printout();
  } catch (const ConsoleError& err) {
    if (err.failure() != Failure::PrinterNotReady) throw;
    try {
      con.end_printout();  // drop what is left of the failed printout
    } catch (const ConsoleError&) {
    }
    // The print command's own words say more than ours when there are any.
    if (err.detail().empty()) {
      show_message(con, "PRINTER NOT READY - THE GUIDE WAS NOT PRINTED IN FULL");
    } else {
      show_failure(con, err);
    }
    con.clear_screen();
  }
}

}  // namespace

void run_help_guide(Console& con) {
  show_title_page(con, true);
  con.wait_any_key();
  Place at = Place::Subscription;
  for (;;) {
    switch (at) {
      case Place::Subscription:
        show_subscription_page(con);
        con.wait_any_key();
        at = Place::Contents;
        break;
      case Place::Leave: show_thanks(con); return;
      case Place::PrintGuide: print_guide(con); return;
      default:
        draw_page(con, guide_page(at));
        at = next_place(at, con.read_key());
        break;
    }
  }
}

}  // namespace qv

// The chart points screen, the entry screen and the printed sheet. Nothing is
// stored or computed: the typed levels go straight to the printer. A printer
// that is not ready abandons the sheet and shows the chart points screen
// again after a message saying so, so the trader can turn it on and start
// over with C.
#include "main/chart_points.h"

#include <array>
#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"

namespace qv {

namespace {

// Up to four of each kind; a level not typed stays 0 and still prints.
using Levels = std::array<float, 4>;

struct ChartSheet {
  std::string commodity;
  Levels resistance{};
  Levels support{};
};

void print_at(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  con.print_text(text);
}

// The chart points screen until "C" (true) or "M" (false).
bool chart_points_screen(Console& con) {
  const auto draw = [&con] {
    con.clear_screen();
    draw_full_frame(con);
    print_underlined(con, 7, 34, "CHART POINTS");
    print_at(con, 10, 17, "ENTER IN KEY CHART AREAS OF SUPPORT AND RESISTANCE.");
    print_at(con, 11, 25, "YOU CAN ENTER IN UP TO 4 OF EACH.");
    print_at(con, 12, 26, "YOU MUST TURN ON YOUR PRINTER!");
    print_at(con, 15, 33, "<M>AIN  MENU");
    print_at(con, 16, 34, "<C>ONTINUE  ");
    print_at(con, 17, 36, "<H>ELP");
  };
  for (;;) {
    draw();
    const int key = read_offered_key(con, "CMH", draw);
    if (key != 'H') return key == 'C';
    run_outside_program_over_screen(con, "MISC.EXE");
  }
}

// Up to four levels, one prompt per row; a 0 (Enter alone) ends the list.
Levels read_levels(Console& con, std::string_view prompt) {
  Levels levels{};
  for (float& level : levels) {
    level = con.read_number(prompt);
    if (level == 0.0f) break;
  }
  return levels;
}

ChartSheet entry_screen(Console& con) {
  con.clear_screen();
  draw_full_frame(con);
  print_underlined(con, 5, 33, "CHART POINTS");
  con.locate(8, 36);
  ChartSheet sheet;
  sheet.commodity = con.read_text("ENTER COMMODITY");
  // The level prompts follow from column 1 of each next row.
  sheet.resistance = read_levels(con, "RESISTANCE.....");
  sheet.support = read_levels(con, "SUPPORT........");
  return sheet;
}

void print_levels(Console& con, std::string_view label, const Levels& levels) {
  for (float level : levels) {
    con.print_text(label, Ending::Stay, Dest::printer());
    con.print_number(level, Ending::Newline, Dest::printer());
  }
}

void print_sheet(Console& con, const ChartSheet& sheet) {
  con.print_line("");
  con.print_line("<CHART POINTS>");
  con.print_line("");
  con.print_line("COMMODITY......... " + sheet.commodity);
  print_levels(con, "RESISTANCE........", sheet.resistance);
  con.print_line("");
  print_levels(con, "SUPPORT...........", sheet.support);
  con.print_line("********QUOVANT*********");
  con.end_printout();
}

}  // namespace

void run_chart_points(Console& con) {
  for (;;) {
    if (!chart_points_screen(con)) return;
    const ChartSheet sheet = entry_screen(con);
    try {
      print_sheet(con, sheet);
      return;
    } catch (const ConsoleError& err) {
      if (err.failure() != Failure::PrinterNotReady) throw;
      // The sheet is abandoned and the trader told so, as every printout
      // does; the chart points screen follows, to start again with C.
      try {
        con.end_printout();
      } catch (const ConsoleError&) {
      }
      show_message(con, err.detail().empty()
                            ? std::string("PRINTER NOT READY - THE CHART POINTS WERE NOT PRINTED")
                            : err.message());
    }
  }
}

}  // namespace qv

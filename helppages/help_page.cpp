// Drawing a help page: clear, text mode, white on blue, clear, the page's
// frame, the double rule under the title from side to side, the text, the
// exit line.
#include "helppages/help_page.h"

#include "console/kit/frame.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"

namespace qv {

namespace {
void draw_page(Console& con, const HelpPage& page) {
  con.clear_screen();
  con.set_text_mode();
  use_colors(con, kScreenColors);
  con.clear_screen();
  const PageFrame& f = page.frame;
  draw_frame(con, f.left, f.right, f.top, f.bottom);
  con.locate(kPageRuleRow, f.left + 1);
  con.print_text(cp437::repeat(cp437::kDHLine, f.right - f.left - 1));
  con.locate(page.title.row, page.title.col);
  con.print_text(page.title.text);
  for (const PageLine& line : page.lines) {
    con.locate(line.row, line.col);
    con.print_text(line.text);
  }
  con.locate(kPageExitRow, f.left + 1);
  con.print_text("                                   <E>XIT ");
}
}  // namespace

void show_help_page(Console& con, const HelpPage& page) {
  draw_page(con, page);
  read_offered_key(con, "E", [&] { draw_page(con, page); });
}

}  // namespace qv

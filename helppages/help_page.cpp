// Drawing a help page: clear, text mode, white on blue, clear, the frame one
// short of the screen, the double rule under the title, the text, the exit line.
#include "helppages/help_page.h"

#include "console/console.h"
#include "console/cp437.h"
#include "console/frame.h"
#include "console/screen_kit.h"

namespace qv {

namespace {
void draw_page(Console& con, const HelpPage& page) {
  con.clear_screen();
  con.set_text_mode();
  use_colors(con, kScreenColors);
  con.clear_screen();
  draw_frame(con, kPageLeft, kPageRight, kPageTop, kPageBottom);
  con.locate(kPageRuleRow, kPageLeft + 1);
  con.print_text(cp437::repeat(cp437::kDHLine, kPageRight - kPageLeft - 1));
  con.locate(page.title.row, page.title.col);
  con.print_text(page.title.text);
  for (const PageLine& line : page.lines) {
    con.locate(line.row, line.col);
    con.print_text(line.text);
  }
  con.locate(kPageExitRow, kPageLeft + 1);
  con.print_text("                                   <E>XIT ");
}
}  // namespace

void show_help_page(Console& con, const HelpPage& page) {
  for (;;) {
    draw_page(con, page);
    if (con.read_key() == 'E') return;
  }
}

}  // namespace qv

// The help guide's screens, each built as clear, frame, then a locate and a
// print for every fixed text.
#include "guide/page_screen.h"

#include <string>

#include "console/kit/frame.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"

namespace qv {

namespace {

void print_at(Console& con, const PageLine& line) {
  con.locate(line.row, line.col);
  con.print_text(line.text);
}

// The double rule under the title, from the left side to the right one.
void draw_title_rule(Console& con) {
  con.locate(3, 2);
  con.print_text(cp437::repeat(cp437::kDHLine, 77));
}

void set_screen_colors(Console& con) { use_colors(con, kScreenColors); }

}  // namespace

void draw_title_texts(Console& con, bool with_prompt) {
  int row = kBannerRow;
  for (const char* banner_row : title_banner()) {
    con.locate(row++, kBannerCol);
    con.print_text(banner_row);
  }
  for (const PageLine& line : title_lines()) print_at(con, line);
  if (with_prompt) print_at(con, kTitlePrompt);
}

void show_title_page(Console& con, bool with_prompt) {
  con.clear_screen();
  con.set_text_mode();
  con.clear_screen();
  set_screen_colors(con);
  con.clear_screen();
  draw_full_frame(con);
  draw_title_texts(con, with_prompt);
}

void show_subscription_page(Console& con) {
  con.clear_screen();
  con.print_text("");
  draw_full_frame(con);
  for (const PageLine& line : subscription_lines()) print_at(con, line);
  print_at(con, kSubscriptionPrompt);
}

void draw_page(Console& con, const GuidePage& page) {
  con.clear_screen();
  if (page.framed) {
    draw_full_frame(con);
  } else {
    // The P and S page sets the mode and colours itself and has no frame.
    con.set_text_mode();
    set_screen_colors(con);
    con.clear_screen();
  }
  draw_title_rule(con);
  print_at(con, page.title);
  for (const PageLine& line : page.lines) print_at(con, line);
  print_at(con, page.navigation);
}

void show_thanks(Console& con) {
  con.clear_screen();
  con.locate(12, 26);
  con.print_text("WE THANK YOU FOR SUBSCRIBING!!!!");
  con.pause_ms(300);
}

}  // namespace qv

// The framed one-line failure message.
#include "console/kit/message.h"

#include <algorithm>
#include <string>

#include "console/kit/frame.h"
#include "console/model/console.h"
#include "console/records/failure.h"

namespace qv {

namespace {
void centred(Console& con, int row, std::string_view text) {
  const int col = 1 + std::max(1, (kCols - static_cast<int>(text.size())) / 2);
  con.locate(row, col);
  con.print_text(text, Ending::Stay);
}
}  // namespace

void show_message(Console& con, std::string_view line) {
  std::string text(line.substr(0, kMessageWidth));
  con.clear_screen();
  draw_full_frame(con);
  centred(con, 12, text);
  centred(con, 14, "PRESS ANY KEY");
  // Keys typed before the message showed do not take it away unread.
  con.wait_new_key();
}

void show_failure(Console& con, const ConsoleError& err) { show_message(con, err.message()); }

}  // namespace qv

// The start-up screens of QVMAIN: the start-up batch file, the contents
// screen, the disclaimer and the latest entries table, in that order.
#include "main/startup.h"

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/model/console.h"
#include "console/records/record_file.h"
#include "history/latest_entries.h"
#include "indicators/rsi_screen.h"

namespace qv {

namespace {

struct TextRow {
  int row;
  const char* text;  // printed at column 3, leading blanks included
};

constexpr TextRow kContents[] = {
    {3, "                                 CONTENTS"},
    {5, "                    DAILY INFORMATION (O/H/L/C/V/OP.INT)"},
    {7, "                      SUPPORT and RESISTANCE  NUMBERS "},
    {9, "                                  R.S.I."},
    {11, "                              MOVING AVERAGES"},
    {13, "                       FIBONACCI SUPPORT/RESISTANCE"},
    {15, "                              SPOT CONVERTER"},
    {17, "                               DATA HISTORY"},
    {19, "                                 P and S"},
    {21, ""},
    {23, "                             PRESS  <ANY KEY>"},
};

constexpr TextRow kDisclaimer[] = {
    {3, "                                  DISCLAIMER"},
    {6, "      Every care has been taken to ensure that the formulas used in the pro-"},
    {8, " gram are accurate. However, the publisher accepts no responsibility for any"},
    {10, " errors or oversights in the program or in the results which it gives. These"},
    {12, " results are intended as an aid in planning a trading strategy; they are not"},
    {14, " a substitute for the judgement of an experienced trader. The publisher will"},
    {16, " not be held liable for any direct or consequential losses that might be in-"},
    {18, " curred through the use of this program or of its results and disclaims all"},
    {20, " warranties, expressed or implied."},
    {22, "                               PRESS  <ANY KEY>"},
};

template <std::size_t N>
void print_rows(Console& con, const TextRow (&rows)[N]) {
  for (const TextRow& r : rows) {
    con.locate(r.row, 3);
    con.print_text(r.text);
  }
}

// Said on the bottom row when nothing else says that a key goes on.
constexpr const char* kPressAnyKey = "PRESS ANY KEY TO CONTINUE";

// The batch file is the user's own: whatever it prints stays on the screen
// until the key. Only when no command interpreter can be started at all does
// the program say so itself, where the interpreter's words would have stood.
// The wait for the key never stands without a word: after a batch file that
// failed or holds no command, and wherever its words are lost (painted over
// while the terminal was too small), a line says to press a key.
void run_start_up_batch(Console& con) {
  LaunchResult result = LaunchResult::Ran;
  try {
    result = con.run_command("qvstart.bat");
  } catch (const ConsoleError& err) {
    con.print_text(err.message());
    return;
  }
  if (result == LaunchResult::NotFound) return;  // the interpreter's words alone
  con.note(kPressAnyKey, result != LaunchResult::Ran);
}

}  // namespace

void tidy_data_folder_at_start(Console& con) {
  if (tidy_data_folder(con.data_dir(), rsi_file_pairs()) > 0) {
    show_message(con, kForeignNoteMessage);
  }
}

void run_startup(Console& con) {
  con.clear_screen();
  con.clear_screen();
  run_start_up_batch(con);
  con.wait_any_key();

  con.set_text_mode();
  open_menu_screen(con);
  print_rows(con, kContents);
  con.wait_any_key();

  con.clear_screen();
  draw_full_frame(con);
  print_rows(con, kDisclaimer);
  con.wait_any_key();

  con.clear_screen();
  show_latest_entries(con);
}

}  // namespace qv

// The failure step of the data history screens.
#include "history/history_screens.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/message.h"

namespace qv {

void report_failure(Console& con, const ConsoleError& err) {
  con.abandon_files();
  show_failure(con, err);
}

}  // namespace qv

// Menu lines and failure messages of the data history screens.
#include "history/history_screens.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/message.h"

namespace qv {

std::string dotted_line(std::string_view label, std::string_view tail, std::size_t width) {
  std::string line(label);
  if (line.size() + tail.size() < width) line.append(width - line.size() - tail.size(), '.');
  line += tail;
  return line;
}

void report_failure(Console& con, const ConsoleError& err) {
  con.abandon_files();
  show_failure(con, err);
}

}  // namespace qv

// Naming a currency on a command line, and the messages of a daily file
// that cannot be read.
#include "chart/currency_name.h"

#include <cctype>

#include "console/records/failure.h"
#include "qvdata/quote.h"

namespace qv::chart {

// Builds the text of messages and prints nothing itself. What came from the command line, a
// currency or a folder, passes through quoted_argument before it joins a sentence, and a
// ConsoleError is worded by its kind of failure.
std::string no_such_currency(std::string_view text) {
  return "no currency " + quoted_argument(text) + " (" + currency_names() + ")";
}

std::string quoted_argument(std::string_view text) {
  std::string out = "'";
  out.append(quoted(text));
  out.push_back('\'');
  return out;
}

std::string read_failure_text(const ConsoleError& e, const std::string& dir) {
  const std::string& name = e.name();
  const std::string detail = e.detail().empty() ? "" : " (" + e.detail() + ")";
  switch (e.failure()) {
    case Failure::FileNotFound: return name + ": no such daily file in " + quoted_argument(dir);
    case Failure::CannotRead: return name + ": cannot be read" + detail;
    case Failure::BadValue: return name + ": damaged, a value that is not a number" + detail;
    case Failure::ReadPastEnd: return name + ": damaged, the last record is cut short" + detail;
    // A failure with no wording of its own here keeps the error's message as it is, without the
    // folder or the detail.
    default: return e.message();
  }
}

}  // namespace qv::chart

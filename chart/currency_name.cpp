// Naming a currency on a command line, and the messages of a daily file
// that cannot be read.
#include "chart/currency_name.h"

#include <cctype>

#include "console/failure.h"
#include "qvdata/quote.h"

namespace qv::chart {

namespace {

std::string upper_without_blanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

const Currency* currency_named(std::string_view text) {
  const std::string key = upper_without_blanks(text);
  if (key.empty()) return nullptr;
  for (const Currency& c : currencies()) {
    const std::string file = upper_without_blanks(c.daily_file);
    if (key == file || key == file.substr(0, file.find('.')) ||
        key == upper_without_blanks(c.name)) {
      return &c;
    }
  }
  return nullptr;
}

std::string no_such_currency(std::string_view text) {
  return "no currency " + quoted_argument(text) +
         " (D MARK, SWISS, YEN, CANADA, STERLING, AUSSIE, or DM.ASC ... AD.ASC)";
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
  switch (e.what()) {
    case Failure::FileNotFound: return name + ": no such daily file in " + quoted_argument(dir);
    case Failure::CannotRead: return name + ": cannot be read" + detail;
    case Failure::BadValue: return name + ": damaged, a value that is not a number" + detail;
    case Failure::ReadPastEnd: return name + ": damaged, the last record is cut short" + detail;
    default: return e.message();
  }
}

}  // namespace qv::chart

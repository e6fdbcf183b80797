// Naming a currency on a command line, and the messages of a daily file
// that cannot be read.
#include "chart/currency_name.h"

#include <cctype>
#include <cstdio>

#include "console/failure.h"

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

// The length of the UTF-8 sequence starting at s[i], 0 when it is not one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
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
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (b == '\\' || b == '\'') out.push_back('\\');
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (const std::size_t n = b >= 0x80 ? utf8_length(text, i) : 0; n > 0) {
      const unsigned c1 = static_cast<unsigned char>(text[i + 1]);
      // C1 controls (U+0080 to U+009F) are escaped like the C0 ones.
      if (!(n == 2 && b == 0xC2 && c1 < 0xA0)) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    out += buf;
    ++i;
  }
  return out + "'";
}

std::string read_failure_text(const ConsoleError& e, const std::string& dir) {
  const std::string& name = e.name();
  const std::string detail = e.detail().empty() ? "" : " (" + e.detail() + ")";
  switch (e.what()) {
    case Failure::FileNotFound:
      return name + ": no such daily file in " + quoted_argument(dir);
    case Failure::CannotRead:
      return name + ": cannot be read" + detail;
    case Failure::BadValue:
      return name + ": damaged, a value that is not a number" + detail;
    case Failure::ReadPastEnd:
      return name + ": damaged, the last record is cut short" + detail;
    default:
      return e.message();
  }
}

}  // namespace qv::chart

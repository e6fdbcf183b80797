// Reading and writing trading days.
#include "qvdata/trading_day.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qv::data {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

bool is_day(int y, int m, int d) { return m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, m); }

// A run of 1 to `most` digits at `pos`, moved past; -1 if there is none.
int digits(std::string_view s, std::size_t& pos, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  int v = 0;
  while (pos + n < s.size() && n < most && s[pos + n] >= '0' && s[pos + n] <= '9') {
    v = v * 10 + (s[pos + n] - '0');
    ++n;
  }
  if (n < least) return -1;
  pos += n;
  return v;
}

// The text as the user wrote it, in single quotes.
std::string quoted(std::string_view text) {
  std::string q = "'";
  q.append(text);
  q += '\'';
  return q;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

DateReading from_parts(std::string_view text, int y, int m, int d) {
  if (!is_day(y, m, d)) return {std::nullopt, quoted(text) + " is not a calendar day"};
  if (y < kFirstYear || y > kLastYear) {
    return {std::nullopt,
            quoted(text) + " is outside 1970 to 2069, the years a daily file can hold"};
  }
  return {y * 10000 + m * 100 + d, {}};
}

// Two-digit years: 70 to 99 are 1970 to 1999, below 70 the 2000s.
int full_year(int yy) { return yy >= 70 ? 1900 + yy : 2000 + yy; }

}  // namespace

DateReading read_csv_date(std::string_view text) {
  const DateReading unreadable{std::nullopt, "cannot read the date " + quoted(text) +
                                                 " (YYYY-MM-DD, YYYYMMDD, MM/DD/YYYY or YYMMDD)"};
  if (all_digits(text)) {
    const int v = std::stoi(std::string(text));
    if (text.size() == 8) return from_parts(text, v / 10000, v / 100 % 100, v % 100);
    if (text.size() == 6 || text.size() == 5) {
      return from_parts(text, full_year(v / 10000), v / 100 % 100, v % 100);
    }
    return unreadable;
  }
  // Three runs of digits with `sep` between them, of the widths given.
  auto three = [&](char sep, std::array<std::pair<std::size_t, std::size_t>, 3> widths,
                   std::array<int, 3>& parts) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      if (i > 0 && (pos >= text.size() || text[pos++] != sep)) return false;
      parts[i] = digits(text, pos, widths[i].first, widths[i].second);
      if (parts[i] < 0) return false;
    }
    return pos == text.size();
  };
  std::array<int, 3> p{};
  if (three('-', {{{4, 4}, {1, 2}, {1, 2}}}, p)) return from_parts(text, p[0], p[1], p[2]);
  if (three('/', {{{1, 2}, {1, 2}, {4, 4}}}, p)) return from_parts(text, p[2], p[0], p[1]);
  return unreadable;
}

std::optional<DayNumber> day_of_yymmdd(float yymmdd) {
  if (!(yymmdd >= 0 && yymmdd <= 991231) ||
      static_cast<float>(static_cast<int>(yymmdd)) != yymmdd) {
    return std::nullopt;
  }
  const int v = static_cast<int>(yymmdd);
  const int y = full_year(v / 10000);
  const int m = v / 100 % 100;
  const int d = v % 100;
  if (!is_day(y, m, d)) return std::nullopt;
  return y * 10000 + m * 100 + d;
}

float yymmdd_of(DayNumber day) { return static_cast<float>(day % 1000000); }

std::string iso_date(DayNumber day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
  return buf;
}

}  // namespace qv::data

// Reading and writing trading days.
#include "qvdata/trading_day.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "cli/quote.h"
#include "marketdata/calendar.h"

namespace qv::data {

namespace {

// A run of `least` to `most` digits at `pos`, moved past; -1 if there is none.
int digits(std::string_view s, std::size_t& pos, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  int v = 0;
  // The run is greedy but stops at `most`, so a further digit is left for the caller to trip over.
  // `pos` moves only on success.
  while (pos + n < s.size() && n < most && s[pos + n] >= '0' && s[pos + n] <= '9') {
    v = v * 10 + (s[pos + n] - '0');
    ++n;
  }
  if (n < least) return -1;
  pos += n;
  return v;
}

// The text as the user wrote it, in single quotes, control bytes shown.
std::string in_quotes(std::string_view text) {
  std::string q = quoted(text);
  q.insert(q.begin(), '\'');
  q.push_back('\'');
  return q;
}

// Empty text counts as not all digits, so the callers never pass std::stoi an empty string.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Both date checks end here, whatever the layout was. The calendar check comes first, so
// 2071-02-30 is reported as no calendar day rather than as out of range. On success the parts are
// packed into one number: 2024, 3, 5 becomes 20240305. The last field of a failure leaves out the
// date's own text, so it is the same for every date that fails that way.
DateReading from_parts(std::string_view text, int y, int m, int d) {
  if (!is_calendar_day(y, m, d)) {
    return {std::nullopt, in_quotes(text) + " is not a calendar day", "not a calendar day"};
  }
  if (y < kFirstYear || y > kLastYear) {
    // The years are spelled out here and in the short form below, so both texts must change
    // together with kFirstYear and kLastYear.
    return {std::nullopt,
            in_quotes(text) + " is outside 1970 to 2069, the years a daily file can hold",
            "outside 1970 to 2069"};
  }
  return {y * 10000 + m * 100 + d, {}, ""};
}

// Three runs of digits of the widths given, one separator of `seps` between
// them (the same one both times).
bool three_parts(std::string_view text, std::string_view seps,
                 std::array<std::pair<std::size_t, std::size_t>, 3> widths,
                 std::array<int, 3>& parts) {
  std::size_t pos = 0;
  char sep = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size()) return false;
      const char c = text[pos++];
      if (i == 1) {
        if (std::none_of(seps.begin(), seps.end(), [c](char s) { return s == c; })) return false;
        sep = c;
      } else if (c != sep) {
        return false;
      }
    }
    const std::size_t at = pos;
    parts[i] = digits(text, pos, widths[i].first, widths[i].second);
    if (parts[i] < 0) return false;
    // A year is four digits, or two as the daily files write it.
    if (widths[i].first == 2 && widths[i].second == 4 && pos - at == 3) return false;
    if (widths[i].first == 2 && widths[i].second == 4 && pos - at == 2) {
      parts[i] = full_year(parts[i]);
    }
  }
  return pos == text.size();
}

constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kYearFirst = {
    {{4, 4}, {1, 2}, {1, 2}}};
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kYearLast = {{{1, 2}, {1, 2}, {2, 4}}};

const char* form_names(DateFormat f) {
  switch (f) {
    case DateFormat::DMY: return "as DMY (DD/MM/YYYY)";
    case DateFormat::MDY: return "as MDY (MM/DD/YYYY)";
    case DateFormat::YMD: return "as YMD (YYYY-MM-DD or YYYYMMDD)";
    case DateFormat::YYMMDD: return "as YYMMDD";
    case DateFormat::Any: break;
  }
  return "(YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY, MM/DD/YYYY or YYMMDD)";
}

}  // namespace

namespace {
bool time_behind(std::string_view text, std::string_view& date, bool& midnight);
}  // namespace

// Case is ignored. DateFormat::Any has no name here, so asking for it gives nullopt like an
// unknown word.
std::optional<DateFormat> date_format_named(std::string_view name) {
  std::string key;
  // The cast matters because std::toupper is undefined for negative values other than EOF, which a
  // plain char can hold.
  for (char c : name) key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (key == "DMY") return DateFormat::DMY;
  if (key == "MDY") return DateFormat::MDY;
  if (key == "YMD") return DateFormat::YMD;
  if (key == "YYMMDD") return DateFormat::YYMMDD;
  return std::nullopt;
}

OrderHint order_hint(std::string_view text) {
  std::string_view date;
  bool midnight = false;
  if (text.size() > 10 && time_behind(text, date, midnight)) text = date;
  std::array<int, 3> p{};
  if (!three_parts(text, "/.", kYearLast, p)) return OrderHint::None;
  if (p[0] > 12 && p[1] >= 1 && p[1] <= 12) return OrderHint::DayFirst;
  if (p[1] > 12 && p[0] >= 1 && p[0] <= 12) return OrderHint::MonthFirst;
  if (p[0] != p[1] && p[0] >= 1 && p[1] >= 1 && p[0] <= 12 && p[1] <= 12) return OrderHint::Either;
  return OrderHint::None;
}

namespace {

// English month names, in full or their first three letters ("Sept" too),
// any letter case: 1 to 12, or 0.
int month_named(std::string_view word) {
  static constexpr const char* kMonths[] = {"january",   "february", "march",    "april",
                                            "may",       "june",     "july",     "august",
                                            "september", "october",  "november", "december"};
  if (word.size() < 3) return 0;
  std::string w;
  for (char c : word) w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (w == "sept") return 9;
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    if (w == name || (w.size() == 3 && name.substr(0, 3) == w)) return m + 1;
  }
  return 0;
}

// A date with its month named: 03-Jan-2025, 3 Jan 25, Jan 3, 2025,
// January 3 2025, 2025-Jan-03. False for any other text.
bool named_month(std::string_view text, int& y, int& m, int& d) {
  // Most dates are digits alone: they are passed at once.
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
    return false;
  }
  std::string_view parts[4];
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '-' || c == '/' || c == '.' || c == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    const bool alpha = std::isalpha(static_cast<unsigned char>(c)) != 0;
    while (j < text.size() && (alpha ? std::isalpha(static_cast<unsigned char>(text[j])) != 0
                                     : text[j] >= '0' && text[j] <= '9')) {
      ++j;
    }
    if (j == i || n == 3) return false;
    parts[n++] = text.substr(i, j - i);
    i = j;
  }
  if (n != 3) return false;
  const auto number = [](std::string_view s, std::size_t least, std::size_t most) {
    if (s.size() < least || s.size() > most || !all_digits(s)) return -1;
    return std::stoi(std::string(s));
  };
  const auto year = [&](std::string_view s) {
    if (s.size() == 2) return full_year(number(s, 2, 2));
    return number(s, 4, 4);
  };
  if ((m = month_named(parts[1])) != 0) {
    if (parts[0].size() == 4) {  // 2025-Jan-03
      y = number(parts[0], 4, 4);
      d = number(parts[2], 1, 2);
    } else {  // 03-Jan-2025
      d = number(parts[0], 1, 2);
      y = year(parts[2]);
    }
  } else if ((m = month_named(parts[0])) != 0) {  // Jan 3, 2025
    d = number(parts[1], 1, 2);
    y = year(parts[2]);
  } else {
    return false;
  }
  return y > 0 && d > 0;
}

// A time of day behind a date ("2025-01-03T00:00:00", "1/3/2025 0:00",
// "... 00:00:00.000Z", a spreadsheet's "1/3/2025 12:00:00 AM"): `date` is
// the text in front of it, `midnight` says whether it is midnight: every
// figure zero, or on a clock of twelve hours 12 AM. False when there is no
// time.
bool time_behind(std::string_view text, std::string_view& date, bool& midnight) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::size_t start = colon;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == 0 || start == colon || (text[start - 1] != ' ' && text[start - 1] != 'T')) {
    return false;
  }
  std::string_view time = text.substr(start);
  if (!time.empty() && (time.back() == 'Z' || time.back() == 'z')) time.remove_suffix(1);
  // AM or PM behind the time: 12 AM is the hour 0, and no PM time is midnight.
  char half = 0;
  bool digit_last = false;
  if (time.size() > 3 && time[time.size() - 3] == ' ' &&
      (time.back() == 'M' || time.back() == 'm')) {
    half = static_cast<char>(std::toupper(static_cast<unsigned char>(time[time.size() - 2])));
    if (half != 'A' && half != 'P') return false;
    time.remove_suffix(3);
    if (half == 'A' && time.substr(0, colon - start) == "12") {
      time.remove_prefix(2);
      digit_last = true;
    }
  }
  midnight = half != 'P';
  for (char c : time) {
    if (c >= '0' && c <= '9') {
      if (c != '0') midnight = false;
      digit_last = true;
    } else if (c == ':' || c == '.') {
      if (!digit_last) return false;
      digit_last = false;
    } else {
      return false;
    }
  }
  if (!digit_last) return false;
  date = text.substr(0, start - 1);
  while (!date.empty() && date.back() == ' ') date.remove_suffix(1);
  return true;
}

DateReading read_plain_date(std::string_view text, DateRule rule);

}  // namespace

DateReading read_csv_date(std::string_view text, DateRule rule) {
  // Most dates are digits and separators alone: the forms of digits first,
  // then, for a date they do not read, a time behind it or a month named.
  DateReading plain = read_plain_date(text, rule);
  if (plain.day || text.find_first_of(":ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
                       std::string_view::npos) {
    return plain;
  }
  std::string_view date;
  bool midnight = false;
  if (time_behind(text, date, midnight)) {
    if (!midnight) {
      return {std::nullopt,
              in_quotes(text) + " has a time of day: a daily file holds one record a day",
              "a time of day"};
    }
    DateReading r = read_csv_date(date, rule);
    if (!r.day)
      r.problem = "cannot read the date " + in_quotes(text) + " " + form_names(rule.format);
    return r;
  }
  int y = 0, m = 0, d = 0;
  if (named_month(text, y, m, d)) return from_parts(text, y, m, d);
  return plain;
}

namespace {

DateReading read_plain_date(std::string_view text, DateRule rule) {
  // The message is made only for a date that needs it; a day, month and
  // year with "-" between them is read by the form named.
  const auto unreadable = [&] {
    std::string hint;
    std::array<int, 3> q{};
    if (rule.format == DateFormat::Any && three_parts(text, "-", kYearLast, q)) {
      hint = q[0] > 12   ? "; --date-format DMY reads it"
             : q[1] > 12 ? "; --date-format MDY reads it"
                         : "; --date-format DMY or MDY reads it, as the file means it";
    }
    return DateReading{
        std::nullopt,
        "cannot read the date " + in_quotes(text) + " " + form_names(rule.format) + hint,
        "cannot read the date"};
  };
  std::array<int, 3> p{};
  switch (rule.format) {
    case DateFormat::Any:
      if (all_digits(text)) {
        if (text.size() == 8) {
          const int v = std::stoi(std::string(text));
          return from_parts(text, v / 10000, v / 100 % 100, v % 100);
        }
        if (text.size() == 6) {
          const int v = std::stoi(std::string(text));
          return from_parts(text, full_year(v / 10000), v / 100 % 100, v % 100);
        }
        if (text.size() == 5) {
          return {std::nullopt,
                  in_quotes(text) +
                      " has five digits: a spreadsheet's day number or a YYMMDD date without "
                      "its leading zero (--date-format YYMMDD reads it as YYMMDD)",
                  "five-digit dates"};
        }
        return unreadable();
      }
      if (three_parts(text, "-/.", kYearFirst, p)) return from_parts(text, p[0], p[1], p[2]);
      if (three_parts(text, "/.", kYearLast, p)) {
        return rule.day_first ? from_parts(text, p[2], p[1], p[0])
                              : from_parts(text, p[2], p[0], p[1]);
      }
      return unreadable();
    case DateFormat::DMY:
      if (three_parts(text, "/.-", kYearLast, p)) return from_parts(text, p[2], p[1], p[0]);
      return unreadable();
    case DateFormat::MDY:
      if (three_parts(text, "/.-", kYearLast, p)) return from_parts(text, p[2], p[0], p[1]);
      return unreadable();
    case DateFormat::YMD:
      if (all_digits(text) && text.size() == 8) {
        const int v = std::stoi(std::string(text));
        return from_parts(text, v / 10000, v / 100 % 100, v % 100);
      }
      if (three_parts(text, "-/.", kYearFirst, p)) return from_parts(text, p[0], p[1], p[2]);
      return unreadable();
    case DateFormat::YYMMDD:
      if (all_digits(text) && (text.size() == 6 || text.size() == 5)) {
        const int v = std::stoi(std::string(text));
        return from_parts(text, full_year(v / 10000), v / 100 % 100, v % 100);
      }
      return unreadable();
  }
  return unreadable();
}

}  // namespace

// Drops the century, so 20240305 becomes 240305. Six digits stay below 2^24, so the float holds
// them exactly.
float yymmdd_of(DayNumber day) { return static_cast<float>(day % 1000000); }

std::string iso_date(DayNumber day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
  return buf;
}

namespace {
// Weekdays in the days [0, n) counted from 1970-01-01.
long weekdays_before(long n) {
  // Any seven days in a row hold five weekdays, so only the leftover days, six at most, need a
  // look. For n = 10, one week gives 5 and days 7, 8 and 9 (Thursday, Friday, Saturday) add 2,
  // making 7.
  const long weeks = n / 7;
  long count = weeks * 5;
  for (long i = weeks * 7; i < n; ++i) {
    // Day 0 was a Thursday, which is 3 when Monday is 0, hence the shift.
    const long dow = (i + 3) % 7;  // 0 Monday ... 6 Sunday
    if (dow < 5) ++count;
  }
  return count;
}
}  // namespace

// Both ends are excluded: Friday to the following Monday gives 0, to the following Tuesday 1.
// Holidays still count, since only the day of the week is looked at.
long weekdays_between(DayNumber from, DayNumber to) {
  const long a = days_since_1970(from) + 1;
  const long b = days_since_1970(to);
  // Equal, adjacent or reversed days leave nothing between them and give 0 rather than a negative
  // count.
  return b > a ? weekdays_before(b) - weekdays_before(a) : 0;
}

long gap_between(DayNumber a, DayNumber b) {
  if (b < a) std::swap(a, b);
  // Days a week or less apart in one month, as most rows of a file are, hold
  // no gap: no calendar needed.
  if (b / 100 == a / 100 && b - a <= 7) return 0;
  const long gap = weekdays_between(a, b);
  return gap > kWeekdaysOfAGap ? gap : 0;
}

}  // namespace qv::data

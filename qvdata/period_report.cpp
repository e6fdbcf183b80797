// The period levels' printouts.
#include "qvdata/period_report.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "console/records/case_blind.h"
#include "console/records/number_format.h"
#include "levels/sheet_rules.h"
#include "qvdata/levels_report.h"
#include "qvdata/trading_day.h"

namespace qv::data {

// Writes the pivot levels for a coming period, a running history of past periods, and counts of
// how often levels were met, as text, CSV or JSON. History and counts are fed pairs of periods:
// levels are worked out from the earlier one and judged against the prices of the later one. The
// history is written as the pairs arrive, so its header comes from the constructor, its rows from
// add and its closing from finish, in that order. The counts stay in memory until print. Lists of
// levels run parallel to the subject's methods, so an index into one is an index into the other.
std::string level_figure(float v) { return format_masked("#.######", v); }

namespace {

using nlohmann::ordered_json;

std::string upper(std::string_view s) { return upper_case(s); }

std::string figure(float v) { return level_figure(v); }

// Labels share one column of 20 characters: "HIGH" gets 16 blanks after it. The resize also cuts,
// so a longer label would lose its end, and one of exactly 20 would touch its value.
void text_line(std::FILE* out, std::string_view label, const std::string& value) {
  std::string l(label);
  l.resize(20, ' ');
  std::fprintf(out, "%s%s\n", l.c_str(), value.c_str());
}

std::string span_text(int first, int last) {
  return first == last ? iso_date(first) : iso_date(first) + " TO " + iso_date(last);
}

// The count is of the days the period holds in the file, not of the calendar span, and can be
// smaller where a day is missing. A span of four such days reads "2026-12-28 TO 2026-12-31, 4
// DAYS".
std::string days_text(const PeriodDays& p) {
  return span_text(p.first_day, p.last_day) + ", " + std::to_string(p.days) +
         (p.days == 1 ? " DAY" : " DAYS");
}

// The levels of every method of the subject for the period after `before`
// (none for a method whose levels are beyond the float range).
std::vector<std::optional<MethodLevels>> levels_after(const PeriodSubject& s,
                                                      const PeriodDays& before) {
  std::vector<std::optional<MethodLevels>> out;
  for (const PivotMethod m : s.methods) {
    const Calculated<MethodLevels> l = method_levels(m, before.prices, s.new_open);
    // A failed method still takes its place in the list, so that entry k goes on belonging to
    // s.methods[k]; the callers index both with the same k.
    out.push_back(l ? std::optional<MethodLevels>(*l) : std::nullopt);
  }
  return out;
}

// A fraction to four decimals: 5 of 6 gives "0.8333". With nothing counted there is no share, and
// the empty text leaves an empty CSV cell instead of dividing by zero.
std::string share(long part, long whole) {
  if (whole == 0) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

// The width of five lines up the decimal points: 5 of 6 gives " 83.3%" with a leading blank, 6 of
// 6 gives "100.0%".
std::string percent(long part, long whole) {
  if (whole == 0) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.1f%%",
                100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

ordered_json share_json(long part, long whole) {
  // This must come before the conversion: share gives an empty text for a whole of zero, and
  // std::stod throws on that. Otherwise the number goes through the same rounded text as the CSV,
  // so both formats show 0.8333 for 5 of 6.
  if (whole == 0) return nullptr;
  return std::stod(share(part, whole));
}

// The cash values of a method's levels for the forward typed in points, by
// the sheets' cash rule; the first failure where one cannot be worked out.
Calculated<MethodLevels> cash_of(const MethodLevels& futures, float forward, CashForm form) {
  MethodLevels cash;
  // Copied first so that the cash levels answer has() just as the futures levels do; the printouts
  // test one and read the other at the same index.
  cash.present = futures.present;
  for (std::size_t i = 0; i < kLevelCount; ++i) {
    if (!futures.has(i)) continue;
    const Calculated<float> v = cash_for_forward(futures.level[i], forward, form);
    // One level without a cash value gives up the whole method's cash, so a printout does not mix
    // filled and missing cash within a method.
    if (!v) return v.failure();
    cash.level[i] = *v;
  }
  return cash;
}

// One text line, printf-style, without the blanks a last empty column leaves.
template <class... Args>
void text_row(std::FILE* out, const char* format, Args... args) {
  // A row longer than 255 characters is cut here, as snprintf keeps within the buffer.
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  std::string line = buf;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The finished row goes through "%s" and not as a format itself, since the statistics rows
  // contain percent signs.
  std::fprintf(out, "%s\n", line.c_str());
}

void print_json_text(const ordered_json& j, std::FILE* out) {
  std::fprintf(out, "%s\n", json_text(j).c_str());
}

}  // namespace

// All levels are worked out before anything goes to `out`. A method whose futures levels fail ends
// the call with false and a message on `err`; a failed cash value is only reported there, its
// places stay empty, and the result is still true.
bool print_period_levels(const PeriodSubject& s, const PeriodDays& made_from, float forward,
                         LevelsFormat format, std::FILE* out, std::FILE* err) {
  // The prices come from made_from, but the levels are for the period after it, named by its
  // weekdays: levels made from January 2026 are for 2026-02-02 to 2026-02-27, as that February
  // begins on a Sunday.
  const PeriodOf next = next_period(made_from.period);
  const int for_first = first_weekday_of(next);
  const int for_last = last_weekday_of(next);
  std::vector<MethodLevels> futures;
  std::vector<std::optional<MethodLevels>> cash;
  bool cash_failed = false;
  for (const PivotMethod m : s.methods) {
    const Calculated<MethodLevels> f = method_levels(m, made_from.prices, s.new_open);
    if (!f) {
      std::fprintf(err, "qvdata: %s: the %s levels are beyond the range of a figure\n",
                   s.file.c_str(), std::string(method_name(m)).c_str());
      return false;
    }
    futures.push_back(*f);
    const Calculated<MethodLevels> c = cash_of(*f, forward, s.currency->cash);
    // An empty entry keeps cash parallel to futures and s.methods. The flag gathers the failures
    // so that the message below appears once, however many methods fail.
    cash.push_back(c ? std::optional<MethodLevels>(*c) : std::nullopt);
    cash_failed = cash_failed || !c;
  }
  if (cash_failed) {
    std::fprintf(err, "qvdata: cash value cannot be computed for forward %s\n",
                 format_file(forward).c_str());
  }
  const PeriodPrices& x = made_from.prices;
  const std::string kind = period_name(s.kind);

  if (format == LevelsFormat::Text) {
    std::fprintf(out, "%s  %s\n", s.currency->name, s.file.c_str());
    text_line(out, "METHOD",
              s.methods.size() == 1 ? upper(method_name(s.methods[0])) : std::string("ALL"));
    text_line(out, "FOR " + upper(kind), span_text(for_first, for_last));
    text_line(out, "MADE FROM", days_text(made_from));
    text_line(out, "OPEN", figure(x.open));
    text_line(out, "HIGH", figure(x.high));
    text_line(out, "LOW", figure(x.low));
    text_line(out, "SETTLE", figure(x.close));
    if (s.new_open) text_line(out, "NEW OPEN", figure(*s.new_open));
    text_line(out, "FORWARD", format_file(forward));
    if (s.methods.size() == 1) {
      std::fprintf(out, "%-20s%-12s%s\n", "", "FUTURES", "CASH");
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        if (!futures[0].has(i)) continue;
        std::fprintf(out, "%-20s%-12s%s\n", upper(kLevelNames[i]).c_str(),
                     figure(futures[0].level[i]).c_str(),
                     cash[0] ? figure(cash[0]->level[i]).c_str() : "");
      }
      return true;
    }
    // A table of the methods side by side, futures and then cash.
    const auto cell = [](std::string& line, const std::string& text, std::size_t width) {
      // Pads the text to the width, or adds one blank when it is already that wide, so that
      // neighbouring cells never run together. "CAMARILLA" in a width of 11 gets two blanks; a
      // text of 11 characters gets one and shifts the rest of its row.
      line += text;
      line.resize(line.size() + (text.size() < width ? width - text.size() : 1), ' ');
    };
    const auto put = [out](std::string line) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      std::fprintf(out, "%s\n", line.c_str());
    };
    for (const bool in_cash : {false, true}) {
      std::string head;
      cell(head, in_cash ? "CASH" : "FUTURES", 8);
      for (const PivotMethod m : s.methods) cell(head, upper(method_name(m)), 11);
      put(head);
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        std::string line;
        cell(line, upper(kLevelNames[i]), 8);
        for (std::size_t k = 0; k < s.methods.size(); ++k) {
          // The two arms differ in type, so the result is a temporary optional which the reference
          // keeps alive for this pass. On the futures side it always holds a value; on the cash
          // side it is empty where the cash failed.
          const std::optional<MethodLevels>& l = in_cash ? cash[k] : futures[k];
          // A blank cell stands for a level the method doesn't have, such as Camarilla's pivot, or
          // for failed cash. It must still be added, or the later methods would slide under the
          // wrong heading.
          cell(line, l && l->has(i) ? figure(l->level[i]) : "", 11);
        }
        put(line);
      }
    }
    return true;
  }

  if (format == LevelsFormat::Csv) {
    std::fprintf(out,
                 "currency,period,for_first,for_last,from_first,from_last,days,open,high,low,"
                 "settle,forward,method,level,futures,cash\n");
    // One row for each level a method has, with the facts of the period repeated in every row. A
    // missing cash value leaves the last cell empty, so the row keeps its 16 columns.
    for (std::size_t k = 0; k < s.methods.size(); ++k) {
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        if (!futures[k].has(i)) continue;
        std::fprintf(out, "%s,%s,%s,%s,%s,%s,%ld,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", s.currency->name,
                     kind.c_str(), iso_date(for_first).c_str(), iso_date(for_last).c_str(),
                     iso_date(made_from.first_day).c_str(), iso_date(made_from.last_day).c_str(),
                     made_from.days, shortest(x.open).c_str(), shortest(x.high).c_str(),
                     shortest(x.low).c_str(), shortest(x.close).c_str(), shortest(forward).c_str(),
                     std::string(method_name(s.methods[k])).c_str(), kLevelNames[i],
                     shortest(futures[k].level[i]).c_str(),
                     cash[k] ? shortest(cash[k]->level[i]).c_str() : "");
      }
    }
    return true;
  }

  // ordered_json keeps keys in the order they are added, so the order of these assignments is the
  // order of the output.
  ordered_json j;
  j["currency"] = s.currency->name;
  j["file"] = s.file;
  j["period"] = kind;
  j["for"] = {{"first", iso_date(for_first)}, {"last", iso_date(for_last)}};
  j["made_from"] = {{"first_day", iso_date(made_from.first_day)},
                    {"last_day", iso_date(made_from.last_day)},
                    {"days", made_from.days},
                    {"open", json_number(x.open)},
                    {"high", json_number(x.high)},
                    {"low", json_number(x.low)},
                    {"settle", json_number(x.close)}};
  // A default-made value is JSON null, so the key is there even when no new open was given.
  j["new_open"] = s.new_open ? json_number(*s.new_open) : ordered_json();
  j["forward"] = json_number(forward);
  ordered_json methods = ordered_json::object();
  for (std::size_t k = 0; k < s.methods.size(); ++k) {
    ordered_json levels = ordered_json::object();
    for (std::size_t i = 0; i < kLevelCount; ++i) {
      if (!futures[k].has(i)) continue;
      levels[kLevelNames[i]] = {
          {"futures", json_number(futures[k].level[i])},
          {"cash", cash[k] ? json_number(cash[k]->level[i]) : ordered_json()}};
    }
    methods[std::string(method_name(s.methods[k]))] = levels;
  }
  j["methods"] = methods;
  print_json_text(j, out);
  return true;
}

HistoryPrinter::HistoryPrinter(const PeriodSubject& s, LevelsFormat format, std::FILE* out)
    : s_(s), format_(format), out_(out) {
  if (format_ == LevelsFormat::Csv) {
    std::fprintf(out_, "period,first_day,last_day,days,open,high,low,settle");
    for (const PivotMethod m : s_.methods) {
      const std::string name(method_name(m));
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        // The shift binds before the &, so this tests bit i of the method's set of levels. The
        // header has to rely on that set because no levels have been worked out yet; add goes by
        // the same test so that its cells match these columns.
        if (!(levels_of(m) >> i & 1u)) continue;
        std::fprintf(out_, ",%s_%s,%s_%s_reached", name.c_str(), kLevelNames[i], name.c_str(),
                     kLevelNames[i]);
        // The pivot gets no "beyond" column: classic_p has two columns where classic_r1 has three.
        // The rows in add must leave out the same cell.
        if (i != kPivotIndex) std::fprintf(out_, ",%s_%s_beyond", name.c_str(), kLevelNames[i]);
      }
    }
    std::fputc('\n', out_);
  } else if (format_ == LevelsFormat::Json) {
    ordered_json methods = ordered_json::array();
    for (const PivotMethod m : s_.methods) methods.push_back(std::string(method_name(m)));
    // The opening of the object is written by hand so that periods can follow one at a time
    // without being held in memory. The file name goes through dump(), which adds its quotes and
    // escapes it.
    std::fprintf(out_, "{\n  \"currency\": \"%s\",\n  \"file\": %s,\n  \"period\": \"%s\",\n",
                 s_.currency->name, ordered_json(s_.file).dump().c_str(), period_name(s_.kind));
    // The array and the object stay open here; the output is not valid JSON until finish has
    // closed them.
    std::fprintf(out_, "  \"methods\": %s,\n  \"periods\": [", methods.dump().c_str());
  } else {
    std::fprintf(out_, "%s  %s  %s HISTORY\n", s_.currency->name, s_.file.c_str(),
                 upper(period_name(s_.kind)).c_str());
  }
}

void HistoryPrinter::add(const PeriodDays& before, const PeriodDays& p) {
  const std::vector<std::optional<MethodLevels>> levels = levels_after(s_, before);
  const PeriodPrices& x = p.prices;
  // The period is named by its own first day, which can be earlier than the first day the file
  // holds for it; that one is printed separately as first_day.
  const std::string period = iso_date(first_day_of(p.period));
  if (format_ == LevelsFormat::Csv) {
    std::fprintf(out_, "%s,%s,%s,%ld,%s,%s,%s,%s", period.c_str(), iso_date(p.first_day).c_str(),
                 iso_date(p.last_day).c_str(), p.days, shortest(x.open).c_str(),
                 shortest(x.high).c_str(), shortest(x.low).c_str(), shortest(x.close).c_str());
    for (std::size_t k = 0; k < s_.methods.size(); ++k) {
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        if (!(levels_of(s_.methods[k]) >> i & 1u)) continue;
        if (!levels[k]) {
          // Levels that could not be worked out leave empty cells, each with its leading comma:
          // two for the pivot (level, reached) and three for the others (level, reached, beyond),
          // so later methods stay in their columns.
          std::fputs(i == kPivotIndex ? ",," : ",,,", out_);
          continue;
        }
        const float v = levels[k]->level[i];
        const LevelOutcome o = level_outcome(i, v, x);
        std::fprintf(out_, ",%s,%d", shortest(v).c_str(), o.reached ? 1 : 0);
        if (i != kPivotIndex) std::fprintf(out_, ",%d", o.settled_beyond ? 1 : 0);
      }
    }
    std::fputc('\n', out_);
  } else if (format_ == LevelsFormat::Json) {
    ordered_json j;
    j["period"] = period;
    j["first_day"] = iso_date(p.first_day);
    j["last_day"] = iso_date(p.last_day);
    j["days"] = p.days;
    j["open"] = json_number(x.open);
    j["high"] = json_number(x.high);
    j["low"] = json_number(x.low);
    j["settle"] = json_number(x.close);
    j["made_from"] = {{"first_day", iso_date(before.first_day)},
                      {"last_day", iso_date(before.last_day)}};
    ordered_json methods = ordered_json::object();
    for (std::size_t k = 0; k < s_.methods.size(); ++k) {
      // Stays null when the method's levels could not be worked out, so the method is still listed
      // under its name.
      ordered_json m = nullptr;
      if (levels[k]) {
        m = ordered_json::object();
        for (std::size_t i = 0; i < kLevelCount; ++i) {
          if (!levels[k]->has(i)) continue;
          const LevelOutcome o = level_outcome(i, levels[k]->level[i], x);
          m[kLevelNames[i]] = {
              {"level", json_number(levels[k]->level[i])},
              {"reached", o.reached},
              {"settled_beyond",
               i == kPivotIndex ? ordered_json() : ordered_json(o.settled_beyond)}};
        }
      }
      methods[std::string(method_name(s_.methods[k]))] = m;
    }
    j["levels"] = methods;
    std::string text = json_text(j);
    std::string indented = "    ";
    // Moves the element four blanks in to sit inside the hand-written array. Line breaks within
    // JSON strings are escaped, so the ones found here belong to the layout alone.
    for (const char c : text) {
      indented.push_back(c);
      if (c == '\n') indented += "    ";
    }
    // The comma goes in front of every element but the first, and no line break follows the
    // element. That way nothing needs to be known about whether another period comes, and finish
    // can close the array directly.
    std::fprintf(out_, "%s\n%s", periods_ == 0 ? "" : ",", indented.c_str());
  } else {
    std::fprintf(out_, "\n%-20s%s, %ld %s\n", period.c_str(),
                 span_text(p.first_day, p.last_day).c_str(), p.days, p.days == 1 ? "DAY" : "DAYS");
    std::fprintf(out_, "%-20sOPEN %s  HIGH %s  LOW %s  SETTLE %s\n", "", figure(x.open).c_str(),
                 figure(x.high).c_str(), figure(x.low).c_str(), figure(x.close).c_str());
    for (std::size_t k = 0; k < s_.methods.size(); ++k) {
      // The text form simply has no lines for a method whose levels failed, unlike the empty cells
      // in CSV and the null in JSON.
      if (!levels[k]) continue;
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        if (!levels[k]->has(i)) continue;
        const LevelOutcome o = level_outcome(i, levels[k]->level[i], x);
        text_row(out_, "%-12s%-8s%-12s%-9s%s", upper(method_name(s_.methods[k])).c_str(),
                 upper(kLevelNames[i]).c_str(), figure(levels[k]->level[i]).c_str(),
                 o.reached ? "REACHED" : "", o.settled_beyond ? "SETTLED BEYOND" : "");
      }
    }
  }
  // Counted after the printing, because the JSON branch takes zero to mean that this is the first
  // element.
  ++periods_;
}

void HistoryPrinter::finish() {
  // Call it once, after the last add. Without any period the array closes as "[]"; otherwise the
  // bracket goes on a line of its own. Text and CSV need no ending.
  if (format_ == LevelsFormat::Json) std::fprintf(out_, "%s]\n}\n", periods_ == 0 ? "" : "\n  ");
}

void LevelStats::add(const PeriodDays& before, const PeriodDays& p) {
  const std::vector<std::optional<MethodLevels>> levels = levels_after(s_, before);
  // The first day is taken from the first pair and the last day from the latest one, so the span
  // printed is right only when the periods are added in order.
  if (periods_ == 0) first_ = p.first_day;
  last_ = p.last_day;
  ++periods_;
  for (std::size_t k = 0; k < s_.methods.size(); ++k) {
    // The period has been counted above but not for this method, so a level's own count can be
    // lower than the total. Its shares are taken from its own count.
    if (!levels[k]) continue;
    for (std::size_t i = 0; i < kLevelCount; ++i) {
      if (!levels[k]->has(i)) continue;
      const LevelOutcome o = level_outcome(i, levels[k]->level[i], p.prices);
      // The row is chosen by the method's enum value, not by its place in s_.methods; print looks
      // it up the same way.
      Count& c = counts_[static_cast<std::size_t>(s_.methods[k])][i];
      ++c.periods;
      // The outcomes are added as 0 or 1. A level met in five of six periods and settled beyond in
      // two ends with periods 6, reached 5 and beyond 2.
      c.reached += o.reached;
      c.beyond += o.settled_beyond;
    }
  }
}

void LevelStats::print(LevelsFormat format, std::FILE* out) const {
  // Walks the levels in each method's set and hands every one to `row`, so the three formats list
  // the same levels in the same order. A level that was never counted is still listed, with zero
  // counts and no shares.
  const auto each = [&](auto row) {
    for (const PivotMethod m : s_.methods) {
      for (std::size_t i = 0; i < kLevelCount; ++i) {
        if (levels_of(m) >> i & 1u) row(m, i, counts_[static_cast<std::size_t>(m)][i]);
      }
    }
  };
  if (format == LevelsFormat::Csv) {
    std::fprintf(out,
                 "method,level,periods,reached,reached_share,settled_beyond,"
                 "settled_beyond_share\n");
    each([&](PivotMethod m, std::size_t i, const Count& c) {
      const bool p = i == kPivotIndex;
      // The pivot has no settled-beyond figures, so its last two cells are empty, as in
      // "classic,p,6,5,0.8333,,".
      std::fprintf(out, "%s,%s,%ld,%ld,%s,%s,%s\n", std::string(method_name(m)).c_str(),
                   kLevelNames[i], c.periods, c.reached, share(c.reached, c.periods).c_str(),
                   p ? "" : std::to_string(c.beyond).c_str(),
                   p ? "" : share(c.beyond, c.periods).c_str());
    });
    return;
  }
  if (format == LevelsFormat::Json) {
    ordered_json j;
    j["currency"] = s_.currency->name;
    j["file"] = s_.file;
    j["period"] = period_name(s_.kind);
    j["first_day"] = iso_date(first_);
    j["last_day"] = iso_date(last_);
    j["periods"] = periods_;
    ordered_json methods = ordered_json::object();
    each([&](PivotMethod m, std::size_t i, const Count& c) {
      const bool p = i == kPivotIndex;
      // Indexing creates the method's object on its first level and adds to it on the later ones.
      // The pivot keeps both settled-beyond keys, set to null.
      methods[std::string(method_name(m))][kLevelNames[i]] = {
          {"periods", c.periods},
          {"reached", c.reached},
          {"reached_share", share_json(c.reached, c.periods)},
          {"settled_beyond", p ? ordered_json() : ordered_json(c.beyond)},
          {"settled_beyond_share", p ? ordered_json() : share_json(c.beyond, c.periods)}};
    });
    j["levels"] = methods;
    print_json_text(j, out);
    return;
  }
  std::fprintf(out, "%s  %s  %s STATISTICS\n", s_.currency->name, s_.file.c_str(),
               upper(period_name(s_.kind)).c_str());
  std::fprintf(out, "%s, %ld %s\n", span_text(first_, last_).c_str(), periods_,
               periods_ == 1 ? "PERIOD" : "PERIODS");
  std::fprintf(out, "%-12s%-7s%-9s%-9s%s\n", "METHOD", "LEVEL", "PERIODS", "REACHED",
               "SETTLED BEYOND");
  each([&](PivotMethod m, std::size_t i, const Count& c) {
    // The widths repeat those of the heading above and must change with them. Empty percentages at
    // the end of a row leave no trailing blanks, as text_row removes them.
    text_row(out, "%-12s%-7s%-9ld%-9s%s", upper(method_name(m)).c_str(),
             upper(kLevelNames[i]).c_str(), c.periods, percent(c.reached, c.periods).c_str(),
             i == kPivotIndex ? "" : percent(c.beyond, c.periods).c_str());
  });
}

}  // namespace qv::data

// Working out and printing the levels of one day.
#include "qvdata/levels_report.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "chart/day_figures.h"
#include "console/records/number_format.h"
#include "levels/sheet_rules.h"

namespace qv::data {

using nlohmann::ordered_json;

// The JSON library writes doubles, not floats: a float's number is kept as
// a marked string holding its shortest decimal, and the marks are taken off
// the finished text, so that the number stands there raw.
namespace {
constexpr std::string_view kRawMark = "\x01";
constexpr std::string_view kRawMarkWritten = "\"\\u0001";
}  // namespace

// The result is a string inside the JSON tree, not a number, so a tree holding it has to be
// written through json_text. A plain dump would show the quotes and the mark. JSON has no form for
// infinity or NaN, hence the null.
ordered_json json_number(float v) {
  if (!std::isfinite(v)) return nullptr;
  std::string marked(kRawMark);
  marked.append(shortest(v));
  return marked;
}

// Copies the dumped text byte by byte, except where a marked string begins: there only the decimal
// between the mark and the closing quote is kept.
std::string json_text(const ordered_json& j) {
  const std::string text = j.dump(2);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kRawMarkWritten.size(), kRawMarkWritten) == 0) {
      const std::size_t start = i + kRawMarkWritten.size();
      const std::size_t end = text.find('"', start);
      out.append(text, start, end - start);
      i = end + 1;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

namespace {

// The order R4 down to S4 must stay that of kPivotNames, since the printers match names to pairs
// by index alone. Without a cash sheet each cash value stays empty.
std::array<LevelPair, 9> pairs_of(const LevelSheet& f, const std::optional<LevelSheet>& c) {
  const std::array<float, 9> fut = {f.r4, f.r3, f.r2, f.r1, f.p, f.s1, f.s2, f.s3, f.s4};
  std::array<LevelPair, 9> out{};
  for (std::size_t i = 0; i < 9; ++i) out[i].futures = fut[i];
  if (c) {
    const std::array<float, 9> cash = {c->r4, c->r3, c->r2, c->r1, c->p,
                                       c->s1, c->s2, c->s3, c->s4};
    for (std::size_t i = 0; i < 9; ++i) out[i].cash = cash[i];
  }
  return out;
}

// Lays the levels out as one run: resistance at 0 to 6, settlement at 7, support at 8 to 14.
// fibonacci_ratio and fibonacci_tag rely on these positions.
std::array<LevelPair, 15> pairs_of(const DailyFib& fib, bool with_cash) {
  std::array<LevelPair, 15> out{};
  std::size_t i = 0;
  const auto add = [&](FibLevel l) {
    out[i].futures = l.futures;
    // Without this test the fallback in work_out_levels would store cash values worked out in a
    // form that is not the currency's own.
    if (with_cash) out[i].cash = l.cash;
    ++i;
  };
  for (FibLevel l : fib.resistance) add(l);
  add(fib.settlement);
  for (FibLevel l : fib.support) add(l);
  return out;
}

ordered_json number(float v) { return json_number(v); }
// A default-made ordered_json is null, so a missing figure and one that is not finite look alike
// in the output.
ordered_json number(const std::optional<float>& v) { return v ? number(*v) : ordered_json(); }

std::string masked(float v) { return format_masked("#.####", v); }

std::string padded(std::string label, std::size_t width) {
  // Only ever lengthens: a label wider than the column is kept whole and pushes its value to the
  // right.
  if (label.size() < width) label.resize(width, ' ');
  return label;
}

void text_line(std::FILE* out, const std::string& label, const std::string& value) {
  std::fprintf(out, "%s%s\n", padded(label, 20).c_str(), value.c_str());
}

void level_line(std::FILE* out, const std::string& label, const LevelPair& p) {
  // The sheets' level line: futures "#.####", six blanks, cash "#.####".
  std::fprintf(out, "%s%s      %s\n", padded(label, 20).c_str(), masked(p.futures).c_str(),
               p.cash ? masked(*p.cash).c_str() : "");
}

std::string file_form(float v) { return format_file(v); }

std::string ratio_text(float ratio) { return format_file(ratio); }

}  // namespace

// The currency must be set beforehand, as it is dereferenced here. Earlier levels and the failure
// text are cleared, so a report can be used again for another day, but the averages and R.S.I.
// figures are left as they were.
void work_out_levels(LevelsReport& r, const DailyRecord& day, float forward) {
  r.day = day;
  r.forward = forward;
  const chart::DayFigures f = chart::sheet_figures(*r.currency, day, forward);
  r.pivot.reset();
  r.fibonacci.reset();
  r.cash_failure.clear();
  if (f.pivot) {
    r.pivot =
        pairs_of(*f.pivot, f.pivot_cash ? std::optional<LevelSheet>(*f.pivot_cash) : std::nullopt);
    if (!f.pivot_cash) {
      r.cash_failure = "cash value cannot be computed for forward " + format_file(forward);
    }
  }
  // When this sheet fails, the futures levels alone are tried again in the additive form. With
  // settle .5 and forward 5000 a reciprocal cash value would divide by zero, yet the futures
  // settlement of .5 can still be shown.
  if (f.fibonacci) {
    r.fibonacci = pairs_of(*f.fibonacci, true);
  } else {
    // The futures levels do not depend on the cash form; only the cash
    // values can fail where the other form succeeds.
    DailyRecord scaled = day;
    // Scaling works on a copy, because r.day has to keep the stored form that the printers show.
    scale_for_fibonacci(scaled);
    const FibCalculated<DailyFib> futures =
        daily_fibonacci(scaled.close, forward, CashForm::Additive);
    // Levels that are too large stay absent altogether. Otherwise the message is assigned, not
    // appended, so a failure of both pivot and Fibonacci cash is told once.
    if (futures && f.fibonacci.failure() != FibFailure::LevelsTooLarge) {
      r.fibonacci = pairs_of(*futures, false);
      r.cash_failure = "cash value cannot be computed for forward " + format_file(forward);
    }
  }
}

float fibonacci_ratio(std::size_t i) {
  if (i < 7) return resistance_fib_ratio(i);
  if (i == 7) return 0;
  return support_fib_ratio(i - 8);
}

std::string fibonacci_tag(std::size_t i) {
  if (i < 7) return "F+" + std::to_string(7 - i);
  if (i == 7) return "FS";
  return "F-" + std::to_string(i - 7);
}

std::string shortest(float value) {
  char buf[32];
  // With no format given, to_chars takes the shorter of the fixed and exponent forms that read
  // back exactly: 1e8 comes out as 1e+08 and returns below unchanged.
  const auto plain = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, plain.ptr);
  // A whole number in the fixed form comes out exact (123456792 for a volume
  // typed as 123456789): its shortest digits are those of the exponent form,
  // filled with zeros up to the point (123456790).
  if (!std::isfinite(value) || text.find_first_of(".e") != std::string::npos) return text;
  // The buffer can be used again because text already holds its own copy. From here on the value
  // is a finite whole number.
  const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view form(buf, static_cast<std::size_t>(sci.ptr - buf));  // "-1.2345679e+08"
  const std::size_t e = form.find('e');
  std::string digits;
  for (char c : form.substr(0, e)) {
    if (c != '-' && c != '.') digits.push_back(c);
  }
  // from_chars does not accept a leading plus, so it is stepped over, while a minus would be kept.
  const std::string_view power = form.substr(e + (form[e + 1] == '+' ? 2 : 1));
  int exponent = 0;
  std::from_chars(power.data(), power.data() + power.size(), exponent);
  // A whole number has exponent + 1 digits before the point. 1.2345679e+08 leaves the digits
  // 12345679 and exponent 8, so one zero is added to make nine digits: 123456790. Zero has
  // exponent 0 and stays a single digit.
  digits.resize(static_cast<std::size_t>(exponent) + 1, '0');
  // signbit is used because a comparison with zero would lose the sign of -0.
  return (std::signbit(value) ? "-" : "") + digits;
}

// Absent level blocks are left out entirely, whereas the average and R.S.I. lines are printed with
// an empty value.
void print_text(const LevelsReport& r, std::FILE* out) {
  std::fprintf(out, "%s  %s\n", r.currency->name, r.file.c_str());
  text_line(out, "DATE", file_form(r.day.date));
  text_line(out, "OPEN", file_form(r.day.open));
  text_line(out, "HIGH", file_form(r.day.high));
  text_line(out, "LOW", file_form(r.day.low));
  text_line(out, "SETTLE", file_form(r.day.close));
  text_line(out, "VOLUME", file_form(r.day.volume));
  text_line(out, "OPEN INTEREST", file_form(r.day.open_interest));
  text_line(out, "FORWARD", file_form(r.forward));
  std::fprintf(out, "%sFUTURES      CASH\n", padded("", 20).c_str());
  if (r.pivot) {
    for (std::size_t i = 0; i < 9; ++i) {
      std::string name = kPivotNames[i];
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      level_line(out, name, (*r.pivot)[i]);
    }
  }
  if (r.fibonacci) {
    for (std::size_t i = 0; i < 15; ++i) {
      // The settlement has no ratio, so its label is the bare tag, where the other lines read as
      // tag, blank, ratio.
      const std::string label =
          i == 7 ? "FS" : fibonacci_tag(i) + " " + ratio_text(fibonacci_ratio(i));
      level_line(out, label, (*r.fibonacci)[i]);
    }
  }
  const std::string days = std::to_string(r.average_days);
  text_line(out, "SIMPLE MA " + days, r.simple_average ? masked(*r.simple_average) : "");
  text_line(out, "LINEAR MA " + days, r.linear_average ? masked(*r.linear_average) : "");
  // The R.S.I. screens' mask.
  const auto rsi = [](const std::optional<float>& v) {
    return v ? format_masked("###.##", *v) : std::string();
  };
  text_line(out, "RSI UP AVERAGE", rsi(r.rsi_up));
  text_line(out, "RSI DOWN AVERAGE", rsi(r.rsi_down));
  text_line(out, "RSI", rsi(r.rsi_index));
  text_line(out, "YESTERDAY'S RSI", rsi(r.rsi_yesterday));
}

// Each row has three fields, so a figure with no cash value still ends in a comma, as in
// "volume,123456790,". A missing average or R.S.I. figure keeps its row with both fields empty.
void print_csv(const LevelsReport& r, std::FILE* out) {
  const auto row = [&](const std::string& name, const std::optional<float>& futures,
                       const std::optional<float>& cash = std::nullopt) {
    // The strings made by shortest live until the end of this whole statement, which keeps their
    // c_str pointers valid during the call.
    std::fprintf(out, "%s,%s,%s\n", name.c_str(), futures ? shortest(*futures).c_str() : "",
                 cash ? shortest(*cash).c_str() : "");
  };
  std::fprintf(out, "figure,futures,cash\n");
  row("date", r.day.date);
  row("open", r.day.open);
  row("high", r.day.high);
  row("low", r.day.low);
  row("settle", r.day.close);
  row("volume", r.day.volume);
  row("open_interest", r.day.open_interest);
  row("forward", r.forward);
  if (r.pivot) {
    for (std::size_t i = 0; i < 9; ++i)
      row(kPivotNames[i], (*r.pivot)[i].futures, (*r.pivot)[i].cash);
  }
  if (r.fibonacci) {
    for (std::size_t i = 0; i < 15; ++i) {
      std::string tag = fibonacci_tag(i);
      for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      row(tag, (*r.fibonacci)[i].futures, (*r.fibonacci)[i].cash);
    }
  }
  const std::string days = std::to_string(r.average_days);
  row("simple_ma_" + days, r.simple_average);
  row("linear_ma_" + days, r.linear_average);
  row("rsi_up_average", r.rsi_up);
  row("rsi_down_average", r.rsi_down);
  row("rsi", r.rsi_index);
  row("rsi_yesterday", r.rsi_yesterday);
}

// Keys come out in the order they are inserted. Absent blocks are written as null, so a reader
// finds the same top-level keys for any day.
void print_json(const LevelsReport& r, std::FILE* out) {
  ordered_json j;
  j["currency"] = r.currency->name;
  j["file"] = r.file;
  j["day"] = {{"date", number(r.day.date)},
              {"open", number(r.day.open)},
              {"high", number(r.day.high)},
              {"low", number(r.day.low)},
              {"settle", number(r.day.close)},
              {"volume", number(r.day.volume)},
              {"open_interest", number(r.day.open_interest)}};
  j["forward"] = number(r.forward);
  const auto pair = [](const LevelPair& p) {
    return ordered_json{{"futures", number(p.futures)}, {"cash", number(p.cash)}};
  };
  if (r.pivot) {
    ordered_json pivot = ordered_json::object();
    for (std::size_t i = 0; i < 9; ++i) pivot[kPivotNames[i]] = pair((*r.pivot)[i]);
    j["pivot"] = pivot;
  } else {
    j["pivot"] = nullptr;
  }
  if (r.fibonacci) {
    ordered_json resistance = ordered_json::array(), support = ordered_json::array();
    for (std::size_t i = 0; i < 15; ++i) {
      // The settlement is written on its own below, without a ratio. Both arrays keep the report's
      // order, so support begins with its narrowest ratio.
      if (i == 7) continue;
      ordered_json line = pair((*r.fibonacci)[i]);
      line["ratio"] = number(fibonacci_ratio(i));
      (i < 7 ? resistance : support).push_back(line);
    }
    j["fibonacci"] = {
        {"resistance", resistance}, {"settlement", pair((*r.fibonacci)[7])}, {"support", support}};
  } else {
    j["fibonacci"] = nullptr;
  }
  // The day count is a true integer and needs no mark, unlike the float figures around it.
  j["moving_average"] = {{"days", static_cast<std::uint64_t>(r.average_days)},
                         {"simple", number(r.simple_average)},
                         {"linear", number(r.linear_average)}};
  j["rsi"] = {{"up_average", number(r.rsi_up)},
              {"down_average", number(r.rsi_down)},
              {"index", number(r.rsi_index)},
              {"yesterday", number(r.rsi_yesterday)}};
  // The marks are taken off only here, once the whole tree is built.
  const std::string text = json_text(j);
  std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace qv::data

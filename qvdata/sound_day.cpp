// The sound-day rule and the quotation forms the sheets read.
#include "qvdata/sound_day.h"

#include <cmath>

#include "console/records/number_format.h"
#include "marketdata/calendar.h"
#include "marketdata/daily_file.h"  // scale_prices

namespace qv::data {

namespace {

// Indexed by a field's place in daily_values, so the two orders must stay alike; the record's
// close is called "settle" here.
constexpr const char* kNames[kDailyFieldCount] = {"date",   "open",   "high",         "low",
                                                  "settle", "volume", "open interest"};

// Nothing checks the bound: the array's nine slots are enough because a day has at most one date
// fault, two range faults and six figures below zero. A new kind of fault needs a larger array.
void add(DayFaults& f, DayFaultKind kind, int field = 0) {
  f.fault[static_cast<std::size_t>(f.count++)] = DayFault{kind, field};
}

}  // namespace

// The same test as in figure_faults, for a caller that wants this fault alone; change both
// together.
std::optional<DayFault> high_below_low(const DailyRecord& day) {
  if (day.high < day.low) return DayFault{DayFaultKind::kHighBelowLow};
  return std::nullopt;
}

namespace {

// The rule's part that judges the figures.
void figure_faults(const DailyRecord& day, DayFaults& f) {
  // When the high is below the low no price can lie between them, so the open and settle are
  // judged only against a range that holds.
  if (day.high < day.low) {
    add(f, DayFaultKind::kHighBelowLow);
  } else {
    if (day.open < day.low || day.open > day.high) add(f, DayFaultKind::kOpenOutside);
    if (day.close < day.low || day.close > day.high) add(f, DayFaultKind::kSettleOutside);
  }
  const auto values = daily_values(day);
  // Starts at 1 because field 0 is the date, which day_faults judges itself.
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] < 0) add(f, DayFaultKind::kBelowZero, static_cast<int>(i));
  }
}

}  // namespace

DayFaults day_faults(const DailyRecord& day) {
  DayFaults f;
  // Zero is tested first to keep its own kind, and a date fault goes in ahead of the figures'
  // faults.
  if (day.date == 0) {
    add(f, DayFaultKind::kDateZero);
  } else if (!day_of_yymmdd(day.date)) {
    add(f, DayFaultKind::kNotADay);
  }
  figure_faults(day, f);
  return f;
}

std::string describe(const DayFault& fault, const DailyRecord& day, Wording wording) {
  const std::string the = wording == Wording::kCheck ? "the " : "";
  const std::string range =
      " is outside the day's range, " + format_file(day.low) + " to " + format_file(day.high);
  switch (fault.kind) {
    case DayFaultKind::kDateZero: return "the date is 0";
    case DayFaultKind::kNotADay:
      return "the date " + format_file(day.date) + " is no calendar date YYMMDD";
    case DayFaultKind::kHighBelowLow:
      return the + "high " + format_file(day.high) + " is below " + the + "low " +
             format_file(day.low);
    case DayFaultKind::kOpenOutside: return the + "open " + format_file(day.open) + range;
    case DayFaultKind::kSettleOutside: return the + "settle " + format_file(day.close) + range;
    case DayFaultKind::kBelowZero:
      // This is the one kind that uses field; the others leave it at 0.
      return the + kNames[fault.field] + " " +
             format_file(daily_values(day)[static_cast<std::size_t>(fault.field)]) +
             " is below zero";
  }
  return "";
}

const char* fault_kind(const DayFault& fault) {
  switch (fault.kind) {
    case DayFaultKind::kDateZero: return "a date of 0";
    case DayFaultKind::kNotADay: return "not a day";
    case DayFaultKind::kHighBelowLow: return "high below low";
    case DayFaultKind::kOpenOutside: return "open outside the day's range";
    case DayFaultKind::kSettleOutside: return "settle outside the day's range";
    case DayFaultKind::kBelowZero: return "below zero";
  }
  return "";
}

bool in_quotation_forms(float price) {
  // Both ends count, and the gap between 2 and 10 belongs to neither form: 5 is refused. NaN fails
  // every comparison and so is refused too.
  return (price >= 0.1f && price <= 2) || (price >= 10 && price <= 300);
}

std::optional<int> scale_bringing_in(float price) {
  // Written as a negation so that NaN is turned away along with zero and negative prices.
  if (!(price > 0) || !std::isfinite(price)) return std::nullopt;
  // A quotation above 2 (STERLING's of 1972 to 1981 and of 2007, 2.0820)
  // the sheets can hold only in points: a hundred times it, which they read
  // as the price itself, not ten times, which they would read as a tenth.
  if (price > 2 && in_quotation_forms(static_cast<float>(static_cast<double>(price) * 100))) {
    return 2;
  }
  // Tries the smaller step first, and up before down: 5 gives 1 (50), though -1 (.5) would fit as
  // well; 654.3 gives -1 (65.43). Exponent 0 is never tried, so ask only about a price outside the
  // forms.
  for (int step = 1; step <= 8; ++step) {
    for (int e : {step, -step}) {
      const double scaled = static_cast<double>(price) * std::pow(10.0, e);
      if (in_quotation_forms(static_cast<float>(scaled))) return e;
    }
  }
  return std::nullopt;
}

std::string scale_text(int exponent) {
  std::string text = exponent >= 0 ? "1" : "0.";
  // An exponent of 2 appends two zeros to "1"; -2 puts one zero between "0." and the final 1,
  // giving "0.01".
  text.append(static_cast<std::size_t>(exponent >= 0 ? exponent : -exponent - 1), '0');
  if (exponent < 0) text.push_back('1');
  return text;
}

bool day_refused(const DailyRecord& day, std::string& problem, std::string& reason) {
  // The date of a day the import read is a real day already.
  DayFaults faults;
  figure_faults(day, faults);
  if (!faults.empty()) {
    // Only the first fault is told, with its figures in the problem and without them in the
    // reason, so that like rows share one reason.
    problem = describe(faults.fault[0], day, Wording::kImport);
    reason = fault_kind(faults.fault[0]);
    return true;
  }
  const auto values = daily_values(day);
  // Fields 1 to 4 are the prices; volume and open interest have no quotation form. A price of zero
  // passes figure_faults but stops here, with no scale to suggest.
  for (std::size_t i = 1; i <= 4; ++i) {
    if (in_quotation_forms(values[i])) continue;
    const std::optional<int> scale = scale_bringing_in(values[i]);
    problem = std::string(kNames[i]) + " " + format_file(values[i]) +
              " is in neither form the sheets read, a quotation such as .6543 or points such as "
              "65.43" +
              (scale ? "; --scale " + scale_text(*scale) + " brings it in" : "");
    reason = "a price outside the quotation forms";
    return true;
  }
  return false;
}

bool tenfold_from(const DailyRecord& day, const DailyRecord& before, long before_line,
                  std::string& problem) {
  // As the sheets read them: a price in points as its quotation.
  DailyRecord now_read = day;
  // Copies are scaled so that the message can still quote both settles as the file has them.
  DailyRecord then_read = before;
  scale_prices(now_read);
  scale_prices(then_read);
  const double now = now_read.close;
  const double then = then_read.close;
  // Without two settles above zero there is no ratio or logarithm to take, so the day is let
  // through.
  if (!(now > 0) || !(then > 0)) return false;
  const double ratio = now / then;
  // Ten times, as near as single precision says it.
  if (ratio < 10 * (1 - 1e-6) && ratio > 0.1 * (1 + 1e-6)) return false;
  // The power that takes today's settle towards the day before's: .06543 after .6543 gives
  // log10(10), so 1 and "--scale 10". Rounding absorbs the market's own move between the days.
  const int exponent = static_cast<int>(std::lround(std::log10(then / now)));
  problem = "the settle " + format_file(day.close) + " is " +
            (ratio >= 10 ? "ten times or more" : "a tenth or less of") + " the day before's, " +
            format_file(before.close) + " on line " + std::to_string(before_line) +
            ", as the sheets read them; --scale " + scale_text(exponent) +
            " brings a file of such prices in";
  return true;
}

}  // namespace qv::data

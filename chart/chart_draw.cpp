// Drawing the chart into a grid of cells.
#include "chart/chart_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/ladder.h"
#include "console/records/case_blind.h"
#include "console/records/number_format.h"
#include "levels/sheet_rules.h"
#include "levels/trading_periods.h"
#include "marketdata/calendar.h"

namespace qv::chart {

namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The glyphs of one mode.
struct GlyphSet {
  char32_t wick, up_body, down_body, level_line, fib_line, average, cursor, axis, ladder_edge;
  char32_t zone_top, zone_middle, zone_bottom;
  char32_t second_average;
  char32_t open_tick, close_tick, bar_both;  // a bar's open and settle
  char32_t contract_line;
  char32_t volume_bar, open_interest;
};

constexpr GlyphSet kAscii{'|', '#', '=', '-', '.', '*', '^', '|', '|', '+',
                          '|', '+', 'o', '-', '-', '+', '~', '#', '+'};
constexpr GlyphSet kUnicode{U'│', U'█', U'░', U'─', U'┈', U'•', U'▲', U'│', U'│', U'┐',
                            U'│', U'┘', U'◦', U'╴', U'╶', U'┼', U'═', U'▒', U'∙'};

const char* period_name(Period p) {
  switch (p) {
    case Period::Day: return "DAYS";
    case Period::Week: return "WEEKS";
    case Period::Month: return "MONTHS";
  }
  return "";
}

// Rows of the plot from the top price down to the bottom price.
class PriceScale {
 public:
  PriceScale(float top, float bottom, int rows) : top_(top), bottom_(bottom), rows_(rows) {
    if (!(top_ > bottom_)) {
      top_ = bottom_ + 0.0002f;
      bottom_ -= 0.0002f;
    }
  }
  int row_of(float price) const {
    const double at =
        (static_cast<double>(top_) - price) / (static_cast<double>(top_) - bottom_) * (rows_ - 1);
    return std::clamp(static_cast<int>(std::lround(at)), 0, rows_ - 1);
  }
  float price_of(int row) const {
    return static_cast<float>(top_ - (static_cast<double>(top_) - bottom_) * row / (rows_ - 1));
  }

 private:
  float top_, bottom_;
  int rows_;
};

Role role_of(LevelKind kind) {
  switch (kind) {
    case LevelKind::Resistance: return Role::Resistance;
    case LevelKind::Pivot: return Role::Pivot;
    case LevelKind::Support: return Role::Support;
    case LevelKind::Fibonacci: return Role::Fibonacci;
    case LevelKind::Average: return Role::Average;
    case LevelKind::SecondAverage: return Role::SecondAverage;
    case LevelKind::ContractHigh:
    case LevelKind::ContractLow: return Role::Contract;
    case LevelKind::Settle: break;
  }
  return Role::Text;
}

bool is_contract(const Rung& r) {
  return r.kind == LevelKind::ContractHigh || r.kind == LevelKind::ContractLow;
}

bool is_average(const Rung& r) {
  return r.kind == LevelKind::Average || r.kind == LevelKind::SecondAverage;
}

// The pivot and its resistance and support levels: drawn and labelled
// before the average and the Fibonacci levels.
bool is_pivot_level(const Rung& r) {
  return r.kind != LevelKind::Fibonacci && !is_average(r) && !is_contract(r);
}

std::string label_of(const std::string& tag, float price) {
  std::string t = tag;
  t.resize(3, ' ');
  return t + " " + price_text(price);
}

// The label of a row several levels fall on: their tags joined by "/", as
// many as fit in `width` columns, then " +N" for those left out.
std::string shared_label(const std::vector<const Rung*>& here, int width) {
  for (std::size_t shown = here.size(); shown > 1; --shown) {
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) text += (i ? "/" : "") + here[i]->tag;
    if (shown < here.size()) text += " +" + std::to_string(here.size() - shown);
    if (static_cast<int>(text.size()) <= width) return text;
  }
  return here[0]->tag + " +" + std::to_string(here.size() - 1);
}

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date under the plot: "Aug 27" (a month's candle "Aug"), led by the
// year where it is the first label of its year: "2026 Jan 05".
std::string axis_date(float yymmdd, Period period, bool with_year) {
  const std::optional<int> day = day_of_yymmdd(yymmdd);
  if (!day) return date_text(yymmdd);
  std::string text = with_year ? std::to_string(*day / 10000) + " " : "";
  text += kMonths[*day / 100 % 100 - 1];
  if (period != Period::Month) {
    char dd[8];
    std::snprintf(dd, sizeof dd, " %02d", *day % 100);
    text += dd;
  }
  return text;
}

// The cursor's candle: its date (or first and last day), open, high, low,
// settle, volume and open interest.
std::vector<std::string> status_fields(const Candle& c, Period period) {
  return {period == Period::Day || c.first_date == c.last.date
              ? readable_date(c.last.date)
              : readable_date(c.first_date) + " TO " + readable_date(c.last.date),
          "O " + price_text(c.open),
          "H " + price_text(c.high),
          "L " + price_text(c.low),
          "S " + price_text(c.close),
          "V " + format_file(c.volume),
          "OI " + format_file(c.last.open_interest)};
}

void draw_box(Grid& g, int top, int left, int width, const std::vector<std::string>& lines,
              int rows, char32_t edge) {
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) {
    for (int c = 0; c < width && left + c < g.width(); ++c)
      g.at(top + i, left + c) = {U' ', Role::Panel};
    g.put(top + i, left, lines[static_cast<std::size_t>(i)], Role::Panel);
    if (left + width < g.width()) g.at(top + i, left + width) = {edge, Role::Panel};
  }
}

// Eight lines, so that the keys fit the plot of the smallest chart.
constexpr const char* kHelpLines[] = {
    "<- -> h l  one candle",      "PgUp PgDn Home End g date", "z zoom  b bars  k contract",
    "r pivot  f Fibonacci",       "m n averages + - : days",   "a ladder [ ] c forward",
    "v vol/OI i RSI t o w steps", "P print  ? keys  q quit",
};

}  // namespace

void Grid::put(int row, int col, std::string_view text, Role role) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < width_; ++i) {
    if (col + static_cast<int>(i) < 0) continue;
    // Every cell a printable glyph: a control byte or a byte of another
    // character set in a text (a print command's words in a message) shows
    // as "?", never reaches the terminal.
    const auto b = static_cast<unsigned char>(text[i]);
    at(row, col + static_cast<int>(i)) = {b >= 0x20 && b < 0x7F ? b : U'?', role};
  }
}

void Grid::put(int row, int col, std::u32string_view text, Role role) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < width_; ++i) {
    if (col + static_cast<int>(i) < 0) continue;
    at(row, col + static_cast<int>(i)) = {text[i], role};
  }
}

std::string Grid::row_text(int row) const {
  std::string out;
  for (int c = 0; c < width_; ++c) append_utf8(out, at(row, c).ch);
  return out;
}

std::string Grid::text() const {
  std::string out;
  for (int r = 0; r < height_; ++r) {
    std::string line = row_text(r);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::string Grid::roles() const {
  static constexpr char kLetters[] = "tudaxprsfmbzwncvoi";
  std::string out;
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) out.push_back(kLetters[static_cast<int>(at(r, c).role)]);
    out.push_back('\n');
  }
  return out;
}

int plot_columns(int width) { return std::max(width - kAxisWidth, 1); }

int candle_slot(int width, long total, bool bars) {
  const long fit = plot_columns(width) / std::max<long>(total, 1);
  return static_cast<int>(std::clamp<long>(fit, bars ? 4 : 2, 12));
}

std::string date_text(float yymmdd) {
  if (yymmdd >= 0 && yymmdd <= 999999 && yymmdd == std::floor(yymmdd)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06ld", static_cast<long>(yymmdd));
    return buf;
  }
  return format_file(yymmdd);
}

std::string price_text(float price) { return format_masked("#.####", price); }

std::string readable_date(float yymmdd) {
  const std::optional<int> day = day_of_yymmdd(yymmdd);
  if (!day) return date_text(yymmdd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", *day / 10000, *day / 100 % 100, *day % 100);
  return buf;
}

Grid too_small(int width, int height) {
  Grid g(std::max(width, 1), std::max(height, 1));
  // The longest of the forms that fits, so that both sizes stay readable in
  // a narrow window; the shortest is cut when even it does not fit.
  static constexpr const char* kForms[] = {
      "qvchart needs %d x %d, this terminal is %d x %d",
      "qvchart needs %d x %d, not %d x %d",
      "needs %d x %d, not %d x %d",
      "%dx%d, not %dx%d",
  };
  char text[96] = "";
  for (const char* form : kForms) {
    std::snprintf(text, sizeof text, form, kMinWidth, kMinHeight, width, height);
    if (static_cast<int>(std::strlen(text)) <= width) break;
  }
  g.put(0, 0, text, Role::Warning);
  return g;
}

namespace {

std::optional<float> cash_of(const ChartView& v, float price) {
  const Calculated<float> cash = cash_for_forward(price, v.forward, v.currency->cash);
  return cash ? std::optional<float>(*cash) : std::nullopt;
}

// Every level drawn for the day `day`: its sheets' levels and averages, and
// the contract's high and low where they are shown.
std::vector<Rung> levels_of(const ChartView& v, const Candle& day) {
  // A week's or a month's candle: the levels of the period, made from its
  // own high, low and settle, for the period after it.
  const DayFigures figures = shown_figures(*v.currency, day.prices(), v.forward);
  std::vector<Rung> levels =
      tagged_levels(figures, v.overlays.pivot, v.overlays.fibonacci, day.average,
                    day.second_average, v.forward, v.currency->cash);
  if (v.overlays.contract && v.contract) {
    levels.push_back(
        Rung{LevelKind::ContractHigh, "CH", v.contract->high, 0, -1, cash_of(v, v.contract->high)});
    levels.push_back(
        Rung{LevelKind::ContractLow, "CL", v.contract->low, 0, -1, cash_of(v, v.contract->low)});
  }
  return levels;
}

}  // namespace

TradingPeriod step_period_in(Period zoom, TradingPeriod chosen) {
  switch (zoom) {
    case Period::Day: return chosen;
    case Period::Week: return TradingPeriod::Week;
    case Period::Month: return TradingPeriod::Month;
  }
  return chosen;
}

std::vector<std::optional<MethodLevels>> traded_against(std::span<const Candle> lead,
                                                        bool lead_from_start,
                                                        std::span<const Candle> shown, Period zoom,
                                                        PivotMethod method, TradingPeriod chosen) {
  std::vector<std::optional<MethodLevels>> out(shown.size());
  const auto made_from = [&](const PeriodPrices& p) -> std::optional<MethodLevels> {
    const Calculated<MethodLevels> l = method_levels(method, p);
    return l ? std::optional<MethodLevels>(*l) : std::nullopt;
  };
  if (zoom != Period::Day || chosen == TradingPeriod::Day) {
    // Each candle is a period of its own: its levels come from the candle before.
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Candle* before = i > 0 ? &shown[i - 1] : (lead.empty() ? nullptr : &lead.back());
      if (before) out[i] = made_from({before->open, before->high, before->low, before->close});
    }
    return out;
  }
  // Days into weeks or months as they come; the first period is whole only
  // when the lead begins with the file.
  PeriodBuilder periods(chosen);
  std::optional<PeriodDays> before;
  bool whole = lead_from_start;
  const auto add = [&](const Candle& c) {
    const std::optional<int> day = day_of_yymmdd(c.last.date);
    if (!day) {  // a date of no calendar day breaks the run of periods
      periods = PeriodBuilder(chosen);
      before.reset();
      whole = false;
      return false;
    }
    if (std::optional<PeriodDays> done = periods.add(*day, c.prices())) {
      before = whole ? std::move(done) : std::nullopt;
      whole = true;
    }
    return true;
  };
  for (const Candle& c : lead) add(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (add(shown[i]) && before) out[i] = made_from(before->prices);
  }
  return out;
}

LadderPart ladder_part(const ChartView& v, int height) {
  LadderPart part;
  const int n = static_cast<int>(v.candles.size());
  if (n == 0 || !v.currency) return part;
  const int cursor = std::clamp(v.cursor, 0, n - 1);
  const Candle& day = v.candles[static_cast<std::size_t>(cursor)];
  part.rungs = ladder(levels_of(v, day), day.close, cash_of(v, day.close));
  const int total = static_cast<int>(part.rungs.size());
  const int rows = height - 4;  // the plot's
  if (total <= rows) {
    part.shown = total;
    return part;
  }
  part.shown = std::max(rows - 2, 1);
  int first = v.ladder_top;
  if (first < 0) {
    int settle_at = 0;
    for (int i = 0; i < total; ++i) {
      if (part.rungs[static_cast<std::size_t>(i)].kind == LevelKind::Settle) settle_at = i;
    }
    first = settle_at - part.shown / 2;
  }
  part.first = std::clamp(first, 0, total - part.shown);
  return part;
}

Grid draw_chart(const ChartView& v, int width, int height, Glyphs glyphs) {
  if (width < kMinWidth || height < kMinHeight) return too_small(width, height);
  const GlyphSet& gl = glyphs == Glyphs::Unicode ? kUnicode : kAscii;
  Grid g(width, height);
  const int plot_w = plot_columns(width);
  const int plot_h = height - 4;
  // The lower panes under the price, each a fifth of the plot (two rows at
  // the least), the volume's above the R.S.I.'s.
  const int panes = (v.overlays.volume ? 1 : 0) + (v.overlays.rsi ? 1 : 0);
  const int pane_h = std::max(2, plot_h / 5);
  const int price_h = plot_h - panes * pane_h;
  const int plot_top = 1;
  const int date_row = plot_top + plot_h;
  const int status_row = date_row + 1;
  const int help_row = status_row + 1;
  const int slot = std::max(v.slot, 1);
  const int n = std::min(static_cast<int>(v.candles.size()), plot_w / slot);
  // Each candle's columns: a body `body_w` wide from `left(i)`, its wick or
  // bar line in the middle, and (when a candle has more than one column) a
  // blank column after it.
  const int body_w = slot == 1 ? 1 : slot - 1;
  const auto left = [&](int i) { return i * slot; };
  const auto middle = [&](int i) { return left(i) + (body_w - 1) / 2; };

  // The title: currency, file, period, where the view stands, overlays.
  std::string title =
      std::string(v.currency ? v.currency->name : "") + "  " + v.file + "  " +
      (v.period == Period::Month && v.months > 1 ? std::to_string(v.months) + "-MONTH CANDLES"
                                                 : std::string(period_name(v.period)));
  if (n > 0 && v.counting) {
    title += "  LAST " + std::to_string(n) + " (COUNTING)";
  } else if (n > 0) {
    title += "  " + std::to_string(v.first_index + 1) + "-" + std::to_string(v.first_index + n) +
             " OF " + std::to_string(v.total);
  }
  if (v.overlays.pivot) title += "  PIVOT";
  if (v.overlays.fibonacci) title += "  FIB";
  if (v.overlays.steps) {
    title += "  STEPS " + upper_case(method_name(v.overlays.step_method)) + "/" +
             upper_case(qv::period_name(step_period_in(v.period, v.overlays.step_period)));
  }
  if (v.overlays.volume) title += "  VOL/OI";
  if (v.overlays.rsi) title += "  RSI";
  if (v.overlays.contract) title += v.contract ? "  CONTRACT" : "  NO CONTRACT HIGH/LOW";
  for (const AverageChoice& a : {v.overlays.average, v.overlays.second}) {
    if (a.kind == AverageKind::None) continue;
    title +=
        std::string(a.kind == AverageKind::Simple ? "  SMA " : "  LMA ") + std::to_string(a.days);
  }
  // Where the title does not fit, the file's name gives way first, then the
  // currency's, so that where the view stands and its total are never cut.
  const std::string file_part = "  " + v.file;
  if (static_cast<int>(title.size()) > g.width() && !v.file.empty()) {
    title.erase(title.find(file_part), file_part.size());
  }
  const std::size_t of = title.find(" OF ");
  const std::string name = v.currency ? v.currency->name : "";
  if (of != std::string::npos && !name.empty()) {
    const std::size_t total_end = std::min(title.find(' ', of + 4), title.size());
    if (static_cast<int>(total_end) > g.width()) title.erase(0, name.size() + 2);
  }
  g.put(0, 0, title);

  // The axis line.
  for (int r = plot_top; r < plot_top + plot_h; ++r) g.at(r, plot_w) = {gl.axis, Role::Axis};

  if (n == 0) {
    g.put(plot_top + plot_h / 2, 1, "NO DAYS TO DRAW", Role::Warning);
  }
  const int cursor = std::clamp(v.cursor, 0, std::max(n - 1, 0));
  std::vector<Rung> levels;
  if (n > 0 && v.currency) levels = levels_of(v, v.candles[static_cast<std::size_t>(cursor)]);

  // The price range: every candle drawn, every average and every level.
  float top = -INFINITY, bottom = INFINITY;
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    top = std::max(top, c.high);
    bottom = std::min(bottom, c.low);
    for (const std::optional<float>& a : {c.average, c.second_average}) {
      if (!a) continue;
      top = std::max(top, *a);
      bottom = std::min(bottom, *a);
    }
  }
  for (const Rung& r : levels) {
    top = std::max(top, r.price);
    bottom = std::min(bottom, r.price);
  }
  // The levels each candle was traded against: those of R2 to S2 its
  // method gives, made from the period before it.
  constexpr std::size_t kStepLevels[] = {2, 3, kPivotIndex, 5, 6};  // R2 R1 P S1 S2
  std::vector<std::optional<MethodLevels>> steps;
  if (v.overlays.steps && n > 0) {
    steps = traded_against(v.lead, v.lead_from_start, v.candles.first(static_cast<std::size_t>(n)),
                           v.period, v.overlays.step_method, v.overlays.step_period);
    for (const std::optional<MethodLevels>& s : steps) {
      if (!s) continue;
      for (const std::size_t l : kStepLevels) {
        if (!s->has(l)) continue;
        top = std::max(top, s->level[l]);
        bottom = std::min(bottom, s->level[l]);
      }
    }
  }
  if (n == 0) top = bottom = 0;
  const PriceScale scale(top, bottom, price_h);

  // Level lines under everything, the Fibonacci ones first.
  std::vector<bool> label_taken(static_cast<std::size_t>(price_h), false);
  const auto draw_level = [&](const Rung& r, char32_t glyph) {
    const int row = scale.row_of(r.price);
    const Role role = role_of(r.kind);
    for (int c = 0; c < plot_w; ++c) g.at(plot_top + row, c) = {glyph, role};
  };
  for (const Rung& r : levels) {
    if (r.kind == LevelKind::Fibonacci) draw_level(r, gl.fib_line);
  }
  for (const Rung& r : levels) {
    if (is_contract(r)) draw_level(r, gl.contract_line);
  }
  for (const Rung& r : levels) {
    if (is_pivot_level(r)) draw_level(r, gl.level_line);
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::optional<MethodLevels>& s = steps[i];
    if (!s) continue;
    for (const std::size_t l : kStepLevels) {
      if (!s->has(l)) continue;
      const Role role = is_resistance(l) ? Role::Resistance
                        : is_support(l)  ? Role::Support
                                         : Role::Pivot;
      const int col0 = left(static_cast<int>(i));
      for (int col = col0; col < col0 + slot && col < plot_w; ++col) {
        g.at(plot_top + scale.row_of(s->level[l]), col) = {gl.level_line, role};
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    const Role role = c.up() ? Role::Up : Role::Down;
    for (int r = scale.row_of(c.high); r <= scale.row_of(c.low); ++r) {
      g.at(plot_top + r, middle(i)) = {gl.wick, role};
    }
    if (v.bars) {
      // A bar: the line from high to low, the open a tick on its left, the
      // settle a tick on its right (on the line itself where the bar has
      // one column).
      const int open_col = std::max(middle(i) - 1, left(i));
      const int close_col = std::min(middle(i) + 1, left(i) + body_w - 1);
      g.at(plot_top + scale.row_of(c.open), open_col) = {
          open_col == middle(i) ? gl.bar_both : gl.open_tick, role};
      g.at(plot_top + scale.row_of(c.close), close_col) = {
          close_col == middle(i) ? gl.bar_both : gl.close_tick, role};
      continue;
    }
    // A candle: the wick from high to low, the body from open to settle.
    const int body_top = scale.row_of(std::max(c.open, c.close));
    const int body_bottom = scale.row_of(std::min(c.open, c.close));
    for (int r = body_top; r <= body_bottom; ++r) {
      for (int col = left(i); col < left(i) + body_w; ++col) {
        g.at(plot_top + r, col) = {c.up() ? gl.up_body : gl.down_body, role};
      }
    }
  }
  // The averages over the candles, across each candle's width, so that a
  // day's average shows whatever its candle spans.
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    for (int col = left(i); col < left(i) + slot && col < plot_w; ++col) {
      if (c.second_average) {
        g.at(plot_top + scale.row_of(*c.second_average), col) = {gl.second_average,
                                                                 Role::SecondAverage};
      }
      if (c.average) g.at(plot_top + scale.row_of(*c.average), col) = {gl.average, Role::Average};
    }
  }
  // The lower panes: volume as bars and open interest as a line, each on
  // its own scale; the R.S.I. between 0 and 100 with its 30 and 70 lines.
  int pane_top = plot_top + price_h;
  if (v.overlays.volume && n > 0) {
    float most_volume = 0, most_oi = -INFINITY, least_oi = INFINITY;
    for (int i = 0; i < n; ++i) {
      const Candle& c = v.candles[static_cast<std::size_t>(i)];
      most_volume = std::max(most_volume, c.volume);
      most_oi = std::max(most_oi, c.last.open_interest);
      least_oi = std::min(least_oi, c.last.open_interest);
    }
    const PriceScale oi_scale(most_oi, least_oi, pane_h);
    for (int i = 0; i < n; ++i) {
      const Candle& c = v.candles[static_cast<std::size_t>(i)];
      const int bar =
          most_volume > 0
              ? static_cast<int>(std::lround(c.volume / most_volume * static_cast<float>(pane_h)))
              : 0;
      for (int r = pane_h - bar; r < pane_h; ++r) {
        for (int col = left(i); col < left(i) + body_w; ++col) {
          g.at(pane_top + r, col) = {gl.volume_bar, Role::Volume};
        }
      }
      for (int col = left(i); col < left(i) + slot && col < plot_w; ++col) {
        g.at(pane_top + oi_scale.row_of(c.last.open_interest), col) = {gl.open_interest,
                                                                       Role::OpenInterest};
      }
    }
    g.put(pane_top, plot_w + 1, "V  " + format_file(most_volume), Role::Volume);
    if (pane_h > 2)
      g.put(pane_top + 1, plot_w + 1, "OI " + format_file(most_oi), Role::OpenInterest);
    g.put(pane_top + pane_h - 1, plot_w + 1, "OI " + format_file(least_oi), Role::OpenInterest);
    pane_top += pane_h;
  }
  if (v.overlays.rsi && n > 0) {
    const PriceScale rsi_scale(100, 0, pane_h);
    for (const float line : {70.0f, 30.0f}) {
      for (int col = 0; col < plot_w; ++col) {
        g.at(pane_top + rsi_scale.row_of(line), col) = {gl.fib_line, Role::Axis};
      }
    }
    for (int i = 0; i < n; ++i) {
      const Candle& c = v.candles[static_cast<std::size_t>(i)];
      if (!c.rsi) continue;
      for (int col = left(i); col < left(i) + slot && col < plot_w; ++col) {
        g.at(pane_top + rsi_scale.row_of(*c.rsi), col) = {gl.average, Role::Rsi};
      }
    }
    const std::optional<float> at = v.candles[static_cast<std::size_t>(cursor)].rsi;
    g.put(pane_top, plot_w + 1, at ? "RSI " + format_masked("##.##", *at) : "RSI   -", Role::Rsi);
    if (pane_h > 2) g.put(pane_top + rsi_scale.row_of(70), plot_w + 1, "    70", Role::Axis);
    g.put(pane_top + pane_h - 1, plot_w + 1, pane_h > 2 ? "    30" : "RSI 0-100", Role::Axis);
  }
  // The cursor: a mark at the foot of the price under its candle, where
  // nothing else is drawn, above its date (a whole column would cost a
  // terminal a cursor move on every row at each step).
  if (n > 0) {
    Cell& cell = g.at(plot_top + price_h - 1, middle(cursor));
    if (cell.ch == U' ') cell = {gl.cursor, Role::Cursor};
  }

  // Labels at the axis, each on its line's row: the pivot levels first, then
  // the average, then the Fibonacci levels. A row that holds one level shows
  // its tag and price; a row that holds several shows their tags, as many as
  // fit, and " +N" for the rest (the ladder lists each with its price).
  std::vector<std::vector<const Rung*>> on_row(static_cast<std::size_t>(price_h));
  for (const Rung& r : levels) {
    if (is_pivot_level(r)) on_row[static_cast<std::size_t>(scale.row_of(r.price))].push_back(&r);
  }
  for (const Rung& r : levels) {
    if (is_average(r) || is_contract(r)) {
      on_row[static_cast<std::size_t>(scale.row_of(r.price))].push_back(&r);
    }
  }
  for (const Rung& r : levels) {
    if (r.kind == LevelKind::Fibonacci) {
      on_row[static_cast<std::size_t>(scale.row_of(r.price))].push_back(&r);
    }
  }
  const int label_w = width - plot_w - 1;
  for (int row = 0; row < price_h; ++row) {
    const std::vector<const Rung*>& here = on_row[static_cast<std::size_t>(row)];
    if (here.empty()) continue;
    label_taken[static_cast<std::size_t>(row)] = true;
    const std::string text =
        here.size() == 1 ? label_of(here[0]->tag, here[0]->price) : shared_label(here, label_w);
    g.put(plot_top + row, plot_w + 1, text, role_of(here[0]->kind));
  }
  // Price ticks on every third row left free, and the last row.
  if (n > 0) {
    for (int row = 0; row < price_h; ++row) {
      if (label_taken[static_cast<std::size_t>(row)]) continue;
      if (row % 3 != 0 && row != price_h - 1) continue;
      g.put(plot_top + row, plot_w + 1, "    " + price_text(scale.price_of(row)), Role::Axis);
    }
  }

  // Date labels as a trader reads them ("Aug 27", the year where it
  // changes), as many as fit with two blanks between; the cursor's date
  // whole under it in its own colour, the labels it would overlap left out.
  if (n > 0) {
    const Candle& at = v.candles[static_cast<std::size_t>(cursor)];
    const std::string cursor_text = readable_date(at.first_date);
    const int cursor_w = static_cast<int>(cursor_text.size());
    const int cursor_label =
        std::clamp(middle(cursor) - cursor_w / 2, 0, std::max(width - cursor_w, 0));
    int free_from = 0;
    std::optional<int> year_shown;
    for (int i = 0; i < n; ++i) {
      const Candle& c = v.candles[static_cast<std::size_t>(i)];
      const std::optional<int> day = day_of_yymmdd(c.first_date);
      const int col = left(i);
      if (col < free_from) continue;
      const bool new_year = day && (!year_shown || *year_shown != *day / 10000);
      std::string text = axis_date(c.first_date, v.period, new_year);
      const int w = static_cast<int>(text.size());
      if (col + w > plot_w) break;
      if (col + w + 2 > cursor_label && col < cursor_label + cursor_w + 2) continue;
      g.put(date_row, col, text);
      if (day) year_shown = *day / 10000;
      free_from = col + w + 2;
    }
    g.put(date_row, cursor_label, cursor_text, Role::Cursor);
    // The status line; where it is too long for one row, the rest goes on
    // the help line's row.
    std::string first, rest;
    for (const std::string& field : status_fields(at, v.period)) {
      std::string& line =
          rest.empty() && static_cast<int>(first.size() + 1 + field.size()) <= width ? first : rest;
      line += (line.empty() ? "" : " ") + field;
    }
    g.put(status_row, 0, first);
    if (!rest.empty() && v.message.empty()) {
      g.put(help_row, 0, v.printout ? rest : rest + "  ? keys");
    }
  }

  // The ladder over the left of the plot.
  if (v.overlays.ladder && n > 0 && v.currency) {
    const LadderPart part = ladder_part(v, height);
    const std::vector<Rung>& rungs = part.rungs;
    const bool marks = part.shown < static_cast<int>(rungs.size());
    std::vector<std::string> lines;
    if (marks) {
      lines.push_back(part.first > 0 ? "^ " + std::to_string(part.first) + " MORE ABOVE" : "");
    }
    for (int i = part.first; i < part.first + part.shown; ++i) {
      const Rung& r = rungs[static_cast<std::size_t>(i)];
      char points[16];
      std::snprintf(points, sizeof points, "%+6ld", r.points);
      std::string line = label_of(r.tag, r.price) + points;
      if (v.cash) line += r.cash ? " " + price_text(*r.cash) : std::string("       -");
      lines.push_back(line + " ");
    }
    if (marks) {
      const int below = static_cast<int>(rungs.size()) - part.first - part.shown;
      lines.push_back(below > 0 ? "v " + std::to_string(below) + " MORE BELOW" : "");
    }
    std::size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    const int box_w = static_cast<int>(longest) + 2;  // the zone marks, a blank, the edge
    const int first_row = plot_top + (marks ? 1 : 0);
    draw_box(g, plot_top, 0, box_w, lines, static_cast<int>(lines.size()), gl.ladder_edge);
    for (int i = 0; i < part.shown; ++i) {
      const int at = part.first + i;
      const Rung& r = rungs[static_cast<std::size_t>(at)];
      if (r.kind == LevelKind::Settle) {
        for (int c = 0; c < 3; ++c) g.at(first_row + i, c).role = Role::Text;
      }
      if (r.zone < 0) continue;
      const bool above = at > 0 && rungs[static_cast<std::size_t>(at - 1)].zone == r.zone;
      const bool below = at + 1 < static_cast<int>(rungs.size()) &&
                         rungs[static_cast<std::size_t>(at + 1)].zone == r.zone;
      const char32_t mark = !above ? gl.zone_top : below ? gl.zone_middle : gl.zone_bottom;
      g.at(first_row + i, box_w - 2) = {mark, Role::Zone};
    }
  }

  // The help box over the middle of the plot.
  if (v.overlays.help) {
    std::vector<std::string> lines;
    for (const char* l : kHelpLines) lines.push_back(std::string(" ") + l);
    const int box_w = 27;
    const int box_left = std::max((plot_w - box_w) / 2, 0);
    draw_box(g, plot_top, box_left, box_w, lines, std::min(plot_h, static_cast<int>(lines.size())),
             gl.ladder_edge);
  }

  if (!v.prompt.empty()) {
    for (int c = 0; c < width; ++c) g.at(help_row, c) = {U' ', Role::Text};
    g.put(help_row, 0, v.prompt + "_");
  } else if (!v.message.empty()) {
    g.put(help_row, 0, v.message, Role::Warning);
  } else if (g.at(help_row, 0).ch == U' ' && !v.printout) {
    g.put(help_row, 0,
          width >= 48 ? "? keys  z zoom  r f m a levels  P print  q quit" : "? keys  q quit");
  }
  return g;
}

}  // namespace qv::chart

// Drawing the chart into a grid of cells.
#include "chart/chart_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/ladder.h"
#include "console/records/number_format.h"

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
};

constexpr GlyphSet kAscii{'|', '#', '=', '-', '.', '*', ':', '|', '|', '+', '|', '+'};
constexpr GlyphSet kUnicode{U'│', U'█', U'░', U'─', U'┈', U'•', U'┊', U'│', U'│', U'┐', U'│', U'┘'};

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
    case LevelKind::Settle: break;
  }
  return Role::Text;
}

// The pivot and its resistance and support levels: drawn and labelled
// before the average and the Fibonacci levels.
bool is_pivot_level(const Rung& r) {
  return r.kind != LevelKind::Fibonacci && r.kind != LevelKind::Average;
}

std::string label_of(const std::string& tag, float price) {
  std::string t = tag;
  t.resize(3, ' ');
  return t + " " + price_text(price);
}

// The cursor's candle: its date (or first and last day), open, high, low,
// settle, volume and open interest.
std::vector<std::string> status_fields(const Candle& c, Period period) {
  return {period == Period::Day || c.first_date == c.last.date
              ? date_text(c.last.date)
              : date_text(c.first_date) + "-" + date_text(c.last.date),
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
    "<- -> h l  one candle", "PgUp PgDn  one screen", "Home End   first, last",
    "z  days/weeks/months",  "r pivot  f Fibonacci",  "m SMA/LMA  + - its days",
    "a ladder  P print",     "? these keys  q quit",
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
  static constexpr char kLetters[] = "tudaxprsfmbzw";
  std::string out;
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) out.push_back(kLetters[static_cast<int>(at(r, c).role)]);
    out.push_back('\n');
  }
  return out;
}

int plot_columns(int width) { return std::max(width - kAxisWidth, 1); }

std::string date_text(float yymmdd) {
  if (yymmdd >= 0 && yymmdd <= 999999 && yymmdd == std::floor(yymmdd)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06ld", static_cast<long>(yymmdd));
    return buf;
  }
  return format_file(yymmdd);
}

std::string price_text(float price) { return format_masked("#.####", price); }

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

Grid draw_chart(const ChartView& v, int width, int height, Glyphs glyphs) {
  if (width < kMinWidth || height < kMinHeight) return too_small(width, height);
  const GlyphSet& gl = glyphs == Glyphs::Unicode ? kUnicode : kAscii;
  Grid g(width, height);
  const int plot_w = plot_columns(width);
  const int plot_h = height - 4;
  const int plot_top = 1;
  const int date_row = plot_top + plot_h;
  const int status_row = date_row + 1;
  const int help_row = status_row + 1;
  const int n = std::min(static_cast<int>(v.candles.size()), plot_w);

  // The title: currency, file, period, where the view stands, overlays.
  std::string title =
      std::string(v.currency ? v.currency->name : "") + "  " + v.file + "  " +
      (v.period == Period::Month && v.months > 1 ? std::to_string(v.months) + "-MONTH CANDLES"
                                                 : std::string(period_name(v.period)));
  if (n > 0) {
    title += "  " + std::to_string(v.first_index + 1) + "-" + std::to_string(v.first_index + n) +
             " OF " + std::to_string(v.total);
  }
  if (v.overlays.pivot) title += "  PIVOT";
  if (v.overlays.fibonacci) title += "  FIB";
  if (v.overlays.average.kind != AverageKind::None) {
    title += std::string(v.overlays.average.kind == AverageKind::Simple ? "  SMA " : "  LMA ") +
             std::to_string(v.overlays.average.days);
  }
  g.put(0, 0, title);

  // The axis line.
  for (int r = plot_top; r < plot_top + plot_h; ++r) g.at(r, plot_w) = {gl.axis, Role::Axis};

  if (n == 0) {
    g.put(plot_top + plot_h / 2, 1, "NO DAYS TO DRAW", Role::Warning);
  }
  const int cursor = std::clamp(v.cursor, 0, std::max(n - 1, 0));
  std::optional<DayFigures> figures;
  std::vector<Rung> levels;
  if (n > 0 && v.currency) {
    const Candle& day = v.candles[static_cast<std::size_t>(cursor)];
    figures = shown_figures(*v.currency, day.last, v.forward);
    levels = tagged_levels(*figures, v.overlays.pivot, v.overlays.fibonacci, day.average);
  }

  // The price range: every candle drawn, every average and every level.
  float top = -INFINITY, bottom = INFINITY;
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    top = std::max(top, c.high);
    bottom = std::min(bottom, c.low);
    if (c.average) {
      top = std::max(top, *c.average);
      bottom = std::min(bottom, *c.average);
    }
  }
  for (const Rung& r : levels) {
    top = std::max(top, r.price);
    bottom = std::min(bottom, r.price);
  }
  if (n == 0) top = bottom = 0;
  const PriceScale scale(top, bottom, plot_h);

  // Level lines under everything, the Fibonacci ones first.
  std::vector<bool> label_taken(static_cast<std::size_t>(plot_h), false);
  const auto draw_level = [&](const Rung& r, char32_t glyph) {
    const int row = scale.row_of(r.price);
    const Role role = role_of(r.kind);
    for (int c = 0; c < plot_w; ++c) g.at(plot_top + row, c) = {glyph, role};
  };
  for (const Rung& r : levels) {
    if (r.kind == LevelKind::Fibonacci) draw_level(r, gl.fib_line);
  }
  for (const Rung& r : levels) {
    if (is_pivot_level(r)) draw_level(r, gl.level_line);
  }
  // The average, one point a candle.
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    if (c.average) g.at(plot_top + scale.row_of(*c.average), i) = {gl.average, Role::Average};
  }
  // The candles: the wick from high to low, the body from open to settle.
  for (int i = 0; i < n; ++i) {
    const Candle& c = v.candles[static_cast<std::size_t>(i)];
    const Role role = c.up() ? Role::Up : Role::Down;
    for (int r = scale.row_of(c.high); r <= scale.row_of(c.low); ++r) {
      g.at(plot_top + r, i) = {gl.wick, role};
    }
    const int body_top = scale.row_of(std::max(c.open, c.close));
    const int body_bottom = scale.row_of(std::min(c.open, c.close));
    for (int r = body_top; r <= body_bottom; ++r) {
      g.at(plot_top + r, i) = {c.up() ? gl.up_body : gl.down_body, role};
    }
  }
  // The cursor's column where nothing else is drawn.
  if (n > 0) {
    for (int r = plot_top; r < plot_top + plot_h; ++r) {
      Cell& cell = g.at(r, cursor);
      if (cell.ch == U' ') cell = {gl.cursor, Role::Cursor};
    }
  }

  // Labels at the axis, each on its line's row: the pivot levels first, then
  // the average, then the Fibonacci levels; a row keeps the first label that
  // lands on it (the ladder lists them all).
  const auto label = [&](const Rung& r) {
    const int row = scale.row_of(r.price);
    if (label_taken[static_cast<std::size_t>(row)]) return;
    label_taken[static_cast<std::size_t>(row)] = true;
    g.put(plot_top + row, plot_w + 1, label_of(r.tag, r.price), role_of(r.kind));
  };
  for (const Rung& r : levels) {
    if (is_pivot_level(r)) label(r);
  }
  for (const Rung& r : levels) {
    if (r.kind == LevelKind::Average) label(r);
  }
  for (const Rung& r : levels) {
    if (r.kind == LevelKind::Fibonacci) label(r);
  }
  // Price ticks on every third row left free, and the last row.
  if (n > 0) {
    for (int row = 0; row < plot_h; ++row) {
      if (label_taken[static_cast<std::size_t>(row)]) continue;
      if (row % 3 != 0 && row != plot_h - 1) continue;
      g.put(plot_top + row, plot_w + 1, "    " + price_text(scale.price_of(row)), Role::Axis);
    }
  }

  // Date labels under every tenth candle; the cursor's date under it in its
  // own colour, the labels it would overlap left out.
  if (n > 0) {
    const int cursor_label = std::clamp(cursor, 0, std::max(plot_w - 6, 0));
    for (int i = 0; i < n; i += 10) {
      if (i + 6 > plot_w) break;
      if (i + 6 >= cursor_label && i <= cursor_label + 6) continue;
      g.put(date_row, i, date_text(v.candles[static_cast<std::size_t>(i)].first_date));
    }
    const Candle& at = v.candles[static_cast<std::size_t>(cursor)];
    g.put(date_row, cursor_label, date_text(at.first_date), Role::Cursor);
    // The status line; where it is too long for one row, the rest goes on
    // the help line's row.
    std::string first, rest;
    for (const std::string& field : status_fields(at, v.period)) {
      std::string& line =
          rest.empty() && static_cast<int>(first.size() + 1 + field.size()) <= width ? first : rest;
      line += (line.empty() ? "" : " ") + field;
    }
    g.put(status_row, 0, first);
    if (!rest.empty() && v.message.empty()) g.put(help_row, 0, rest + "  ? keys");
  }

  // The ladder over the left of the plot, centred on the settle.
  if (v.overlays.ladder && n > 0 && figures) {
    const Candle& day = v.candles[static_cast<std::size_t>(cursor)];
    const std::vector<Rung> rungs = ladder(levels, day.close);
    std::vector<std::string> lines;
    std::size_t settle_at = 0;
    for (std::size_t i = 0; i < rungs.size(); ++i) {
      const Rung& r = rungs[i];
      if (r.kind == LevelKind::Settle) settle_at = i;
      char points[16];
      std::snprintf(points, sizeof points, "%+6ld", r.points);
      lines.push_back(label_of(r.tag, r.price) + points + " ");
    }
    const int rows = std::min(plot_h, static_cast<int>(lines.size()));
    const int first = std::clamp(static_cast<int>(settle_at) - rows / 2, 0,
                                 static_cast<int>(lines.size()) - rows);
    std::vector<std::string> shown(lines.begin() + first, lines.begin() + first + rows);
    const int box_w = 19;  // the zone marks, a blank, the edge
    draw_box(g, plot_top, 0, box_w, shown, rows, gl.ladder_edge);
    for (int i = 0; i < rows; ++i) {
      const Rung& r = rungs[static_cast<std::size_t>(first + i)];
      if (r.kind == LevelKind::Settle) {
        for (int c = 0; c < 3; ++c) g.at(plot_top + i, c).role = Role::Text;
      }
      if (r.zone < 0) continue;
      const bool above =
          first + i > 0 && rungs[static_cast<std::size_t>(first + i - 1)].zone == r.zone;
      const bool below = first + i + 1 < static_cast<int>(rungs.size()) &&
                         rungs[static_cast<std::size_t>(first + i + 1)].zone == r.zone;
      const char32_t mark = !above ? gl.zone_top : below ? gl.zone_middle : gl.zone_bottom;
      g.at(plot_top + i, box_w - 2) = {mark, Role::Zone};
    }
  }

  // The help box over the middle of the plot.
  if (v.overlays.help) {
    std::vector<std::string> lines;
    for (const char* l : kHelpLines) lines.push_back(std::string(" ") + l);
    const int box_w = 25;
    const int left = std::max((plot_w - box_w) / 2, 0);
    draw_box(g, plot_top, left, box_w, lines, std::min(plot_h, static_cast<int>(lines.size())),
             gl.ladder_edge);
  }

  if (!v.message.empty()) {
    g.put(help_row, 0, v.message, Role::Warning);
  } else if (g.at(help_row, 0).ch == U' ') {
    g.put(help_row, 0,
          width >= 48 ? "? keys  z zoom  r f m a levels  P print  q quit" : "? keys  q quit");
  }
  return g;
}

}  // namespace qv::chart

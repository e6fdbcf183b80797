// The chart session: keys move the cursor and switch the overlays; the
// window of candles is read again only when the view leaves it.
#include "chart/chart_session.h"

#include <algorithm>

#include "cli/currency_argument.h"
#include "console/records/failure.h"
#include "console/records/record_file.h"

namespace qv::chart {

Key key_of_char(int ch) {
  switch (ch) {
    case 'h': return Key::Left;
    case 'l': return Key::Right;
    case 'z':
    case 'Z': return Key::Zoom;
    case 'r':
    case 'R': return Key::Pivot;
    case 'f':
    case 'F': return Key::Fibonacci;
    case 'm':
    case 'M': return Key::Average;
    case '+':
    case '=': return Key::MoreDays;
    case '-':
    case '_': return Key::FewerDays;
    case 'a':
    case 'A': return Key::Ladder;
    case '?': return Key::Help;
    case 'p':
    case 'P': return Key::Print;
    case 'q':
    case 'Q':
    case 27:
    case 3: return Key::Quit;
    default: return Key::Other;
  }
}

ChartSession::ChartSession(std::filesystem::path dir, const Currency& currency, float forward,
                           AverageChoice average)
    : dir_(std::move(dir)),
      currency_(currency),
      file_(resolve_data_file(dir_, currency.daily_file).filename().string()),
      forward_(forward) {
  overlays_.average = average;
  load(-1);
  if (counts_.days == 0) throw EmptyFile{file_};
  cursor_ = counts_.candles - 1;
  view_first_ = std::max<long>(0, counts_.candles - visible());
}

int ChartSession::visible() const { return plot_columns(width_); }

void ChartSession::load(long first) {
  const long count = 3L * visible();
  ++reads_;
  if (first < 0 && overlays_.average.kind != AverageKind::None) {
    // The average is worked out only for the candles kept: a first pass
    // counts them, a second reads the last ones with their averages.
    counts_ = read_window(dir_, file_, span(), {}, -1, 1).counts;
    ++reads_;
    window_ = read_window(dir_, file_, span(), overlays_.average,
                          std::max<long>(0, counts_.candles - count), count, counts_);
  } else if (first < 0) {
    window_ = read_window(dir_, file_, span(), overlays_.average, -1, count);
    counts_ = window_.counts;
  } else {
    const long start = std::max<long>(0, first - visible());
    window_ = read_window(dir_, file_, span(), overlays_.average, start, count, counts_);
  }
}

void ChartSession::resize(int width, int height) {
  width_ = width;
  height_ = height;
  if (period_ == Period::Month && months_ > 1 && months_to_fit() != months_) {
    months_ = months_to_fit();
    reload_all();
    return;
  }
  ensure_visible();
}

int ChartSession::months_to_fit() const {
  const long vis = visible();
  return static_cast<int>(std::max<long>(1, (month_total_ + vis - 1) / vis));
}

const Candle* ChartSession::candle_at(long index) const {
  const long at = index - window_.first;
  if (at < 0 || at >= static_cast<long>(window_.candles.size())) return nullptr;
  return &window_.candles[static_cast<std::size_t>(at)];
}

void ChartSession::ensure_visible() {
  const long vis = visible();
  const long total = counts_.candles;
  cursor_ = std::clamp<long>(cursor_, 0, std::max<long>(total - 1, 0));
  if (cursor_ < view_first_) view_first_ = cursor_;
  if (cursor_ >= view_first_ + vis) view_first_ = cursor_ - vis + 1;
  view_first_ = std::clamp<long>(view_first_, 0, std::max<long>(total - vis, 0));
  const long last = std::min(view_first_ + vis, total) - 1;
  if (total > 0 && (!candle_at(view_first_) || !candle_at(last))) load(view_first_);
}

void ChartSession::move_cursor(long to) {
  cursor_ = to;
  ensure_visible();
}

void ChartSession::reload_all() {
  const Candle* at = candle_at(cursor_);
  const float date = at ? at->last.date : 0;
  const bool at_end = cursor_ == counts_.candles - 1;
  load(-1);
  std::optional<long> index;
  if (!at_end) index = candle_index_of(dir_, file_, span(), date);
  cursor_ = index ? *index : counts_.candles - 1;
  view_first_ = cursor_ - visible() / 2;
  ensure_visible();
}

bool ChartSession::key(Key k, Printer* printer) {
  message_.clear();
  const long page = visible();
  switch (k) {
    case Key::Left: move_cursor(cursor_ - 1); break;
    case Key::Right: move_cursor(cursor_ + 1); break;
    case Key::PageUp:
      view_first_ -= page;
      move_cursor(cursor_ - page);
      break;
    case Key::PageDown:
      view_first_ += page;
      move_cursor(cursor_ + page);
      break;
    case Key::Home: move_cursor(0); break;
    case Key::End: move_cursor(counts_.candles - 1); break;
    case Key::Zoom:
      // Days, weeks, months, then (where the months do not fit) candles of
      // as many months as make the whole file fit, and days again.
      if (period_ == Period::Day) {
        period_ = Period::Week;
      } else if (period_ == Period::Week) {
        period_ = Period::Month;
        months_ = 1;
      } else if (months_ == 1 && counts_.candles > visible()) {
        month_total_ = counts_.candles;
        months_ = months_to_fit();
      } else {
        period_ = Period::Day;
        months_ = 1;
      }
      reload_all();
      break;
    case Key::Pivot: overlays_.pivot = !overlays_.pivot; break;
    case Key::Fibonacci: overlays_.fibonacci = !overlays_.fibonacci; break;
    case Key::Average: {
      AverageKind& kind = overlays_.average.kind;
      kind = kind == AverageKind::None     ? AverageKind::Simple
             : kind == AverageKind::Simple ? AverageKind::Linear
                                           : AverageKind::None;
      load(view_first_);
      break;
    }
    case Key::MoreDays:
    case Key::FewerDays: {
      std::size_t& days = overlays_.average.days;
      if (k == Key::MoreDays && days < 9999) ++days;
      if (k == Key::FewerDays && days > 1) --days;
      if (overlays_.average.kind != AverageKind::None) load(view_first_);
      break;
    }
    case Key::Ladder: overlays_.ladder = !overlays_.ladder; break;
    case Key::Help: overlays_.help = !overlays_.help; break;
    case Key::Print:
      if (!printer) break;
      try {
        for (const std::string& line : print_lines()) printer->write_line(line);
        printer->end_printout();
        message_ = "PRINTED";
      } catch (const ConsoleError& e) {
        message_ = e.message();
      }
      break;
    case Key::Quit: return false;
    case Key::Other: break;
  }
  return true;
}

Grid ChartSession::draw(Glyphs glyphs) const {
  ChartView v;
  v.currency = &currency_;
  v.file = file_;
  v.period = period_;
  v.months = months_;
  v.first_index = view_first_;
  v.total = counts_.candles;
  v.forward = forward_;
  v.overlays = overlays_;
  v.message = message_;
  const long n = std::min<long>(visible(), counts_.candles - view_first_);
  const long at = view_first_ - window_.first;
  if (n > 0 && at >= 0 && at + n <= static_cast<long>(window_.candles.size())) {
    v.candles = std::span<const Candle>(window_.candles)
                    .subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
  }
  v.cursor = static_cast<int>(cursor_ - view_first_);
  return draw_chart(v, width_, height_, glyphs);
}

std::vector<std::string> ChartSession::print_lines() const {
  // The printout never shows its own message; from a terminal too small for
  // the chart it is the chart of 80 x 25.
  ChartSession paper = *this;
  paper.message_.clear();
  if (width_ < kMinWidth || height_ < kMinHeight) paper.resize(80, 25);
  const Grid g = paper.draw(Glyphs::Ascii);
  std::vector<std::string> lines;
  for (int r = 0; r < g.height(); ++r) {
    std::string line = g.row_text(r);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

std::string printouts_told(int printouts, std::string_view destination) {
  if (printouts <= 0) return "";
  std::string text = std::to_string(printouts) + (printouts == 1 ? " printout" : " printouts");
  if (!destination.empty() && destination.front() == '|') {
    return text + " sent to the print command " + cli::quoted_argument(destination.substr(1));
  }
  return text + " appended to " + cli::quoted_argument(destination);
}

}  // namespace qv::chart

// The chart session: keys move the cursor and switch the overlays; the
// window of candles is read again only when the view leaves it.
#include "chart/chart_session.h"

#include <algorithm>
#include <sstream>

#include "cli/currency_argument.h"
#include "console/records/case_blind.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "marketdata/calendar.h"
#include "marketdata/daily_file.h"

namespace qv::chart {

// Turns characters into keys, and keys into moves of a cursor and a view over the candles of one
// daily file. take_key() changes the state, ensure_visible() brings cursor and view back into
// range, and load() refills the held window when the view is not covered; view() then hands that
// state to the drawing. Cursor, view and window_.first are indexes in one numbering, and
// take_count() moves them together once the whole file is counted. So take_count() has to run
// before a key or a date uses those indexes. key() wraps it all and puts back the earlier state
// when a read meets a damaged record.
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
    case 'n':
    case 'N': return Key::SecondAverage;
    case ':': return Key::AverageDays;
    case 'g':
    case 'G': return Key::GoTo;
    case 'b':
    case 'B': return Key::Bars;
    case 'k':
    case 'K': return Key::Contract;
    case 'v':
    case 'V': return Key::Volume;
    case 'i':
    case 'I': return Key::Rsi;
    case 't':
    case 'T': return Key::Steps;
    case 'o':
    case 'O': return Key::StepMethod;
    case 'w':
    case 'W': return Key::StepPeriod;
    case '+':
    case '=': return Key::MoreDays;
    case '-':
    case '_': return Key::FewerDays;
    case 'a':
    case 'A': return Key::Ladder;
    case '?': return Key::Help;
    case '[': return Key::LadderUp;
    case ']': return Key::LadderDown;
    case 'c':
    case 'C': return Key::Forward;
    case '\r':
    case '\n': return Key::Enter;
    case 127:
    case 8: return Key::Backspace;
    case 'p':
    case 'P': return Key::Print;
    case 'q':
    case 'Q':
    case 27:
    case 3: return Key::Quit;
    default: return Key::Other;
  }
}

// dir_ is declared before file_, so it is already filled when resolve_data_file() uses it. The
// averages go into overlays_ before load(-1), because the candles are read together with their
// averages. This first read assumes the default 80 x 25 until resize() is called.
ChartSession::ChartSession(std::filesystem::path dir, const Currency& currency,
                           std::optional<float> forward, AverageChoice average,
                           AverageChoice second)
    : dir_(std::move(dir)),
      currency_(&currency),
      file_(resolve_data_file(dir_, currency.daily_file).filename().string()),
      forward_(forward) {
  overlays_.average = average;
  overlays_.second = second;
  index_ = DayIndex::open(dir_, file_);
  load(-1);
  if (counts_.days == 0) throw EmptyFile{file_};
  cursor_ = counts_.candles - 1;
  view_first_ = std::max<long>(0, counts_.candles - visible());
  ensure_visible();  // the candles' width follows from the count just read
}

// Refuses text that is no calendar day before the session moves, so after a refusal the cursor and
// view stay where they were. An empty line is refused in the same way.
void ChartSession::go_to(const std::string& typed) {
  const std::optional<float> date = parse_typed_number(typed);
  if (!date || typed.empty() || !day_of_yymmdd(*date)) {
    message_ = "A DATE IS YYMMDD, NOT " + cli::quoted_argument(typed);
    return;
  }
  go_to_day(*date);
}

// Tries the day index first and passes over the file only when the index cannot answer. The count
// is taken at the start, since the index found is a place in the whole file.
std::string ChartSession::go_to_day(float yymmdd) {
  message_.clear();
  take_count();
  std::optional<long> index;
  bool found = false;
  if (const std::optional<int> day = day_of_yymmdd(yymmdd); day && index_) {
    // An empty answer leaves found false and sends the search to the file. A negative one settles
    // that no such day exists, so the file is not read for it. Otherwise the day still has to be
    // turned into a candle, and failing that also leads to the file.
    if (const std::optional<long> at = index_->first_day_from(days_since_1970(*day))) {
      found = true;
      if (*at >= 0) index = candle_of_day(*at);
      found = *at < 0 || index.has_value();
    }
  }
  if (!found) {
    index = candle_index_from(dir_, file_, span(), yymmdd);
    ++reads_;
  }
  if (!index) {
    // A date that is no calendar day can still arrive here from a direct caller, so the two
    // reasons are told apart again.
    message_ = day_of_yymmdd(yymmdd) ? "NO DAY ON OR AFTER " + readable_date(yymmdd)
                                     : "A DATE IS YYMMDD, NOT " + date_text(yymmdd);
    return message_;
  }
  cursor_ = *index;
  // Centres the candle: with 34 visible and the cursor at 100 the view starts at 83. Near the
  // file's start this goes negative, and ensure_visible() brings it back to 0.
  view_first_ = cursor_ - visible() / 2;
  ensure_visible();
  return message_;
}

// Forgets the range held before reading, so a failed read leaves none rather than an old one.
// Failures end here as a message and do not reach key(), which would otherwise undo the switch of
// the overlay for a bad value.
void ChartSession::show_contract() {
  contract_.reset();
  try {
    const std::unique_ptr<RecordFile> in =
        RecordFile::open(dir_, currency_->contract_file, FileMode::Read);
    // The two numbers are put in a DailyRecord only so that scale_prices() can treat them like a
    // day's prices: 69.18 and 62.92 typed in points are shown as 0.6918 and 0.6292.
    DailyRecord pair{};
    if (!in->at_end()) pair.high = in->read_number();
    if (!in->at_end()) pair.low = in->read_number();
    if (pair.high == 0 && pair.low == 0) {
      message_ = std::string(currency_->contract_file) + " HOLDS NO CONTRACT HIGH AND LOW";
      return;
    }
    scale_prices(pair);  // as the days are shown
    contract_ = ContractRange{pair.high, pair.low};
  } catch (const ConsoleError& e) {
    message_ = e.failure() == Failure::FileNotFound
                   ? "NO CONTRACT FILE " + std::string(currency_->contract_file)
                   : e.message();
  }
}

// Depends on counts_ through slot(), so the answer can change after a load. It is at least 1,
// which keeps the view and page arithmetic valid on a very narrow screen.
int ChartSession::visible() const { return std::max(plot_columns(width_) / slot(), 1); }

// Tries three ways in turn: the index held, a fresh index if the file was written since, and last
// a read of the file itself. With 80 columns of bars and monthly steps, most_visible() is 17 and
// lead() 62, so count is the larger of 51 and 62 + 34, which is 96.
void ChartSession::load(long first) {
  // Three screens of the narrowest candles, whatever the count of the file
  // (not known before the first read) makes their width.
  const long count = std::max(3L * most_visible(), lead() + 2L * visible());
  ++reads_;
  // A failed load_indexed() resets index_, so this second owner keeps the old index alive to be
  // asked whether the file was written.
  const std::shared_ptr<DayIndex> before = index_;
  if (load_indexed(first, count)) return;
  if (before && before->written_since()) {
    // Written since it was counted (a day appended while the chart is
    // open): counted again, so that this key and the next cost the days
    // shown, not a pass over the whole file each.
    index_ = DayIndex::open(dir_, file_);
    index_->begin();
    index_->wait_counted();  // the window placed among the days counted
    if (load_indexed(first, count)) return;
  }
  const AverageChoice& a = overlays_.average;
  const AverageChoice& b = overlays_.second;
  if (first < 0 && averaging()) {
    // The average is worked out only for the candles kept: a first pass
    // counts them, a second reads the last ones with their averages.
    counts_ = read_window(dir_, file_, span(), {}, -1, 1).counts;
    ++reads_;
    window_ = read_window(dir_, file_, span(), a, b, std::max<long>(0, counts_.candles - count),
                          count, counts_);
  } else if (first < 0) {
    window_ = read_window(dir_, file_, span(), a, b, -1, count);
    counts_ = window_.counts;
  } else {
    // Starts a screen, or the steps' lead if that is longer, before the view, so that small moves
    // either way stay inside the window. With 34 visible and no lead, a view at 1000 reads from
    // 966, and 102 candles reach to 1067.
    const long start = std::max<long>(0, first - std::max<long>(visible(), lead()));
    // Counts already known are passed on to the read. take_window() zeroes them when it drops the
    // index, and then nothing is passed.
    std::optional<FileCounts> known;
    if (counts_.days > 0) known = counts_;
    window_ = read_window(dir_, file_, span(), a, b, start, count, known);
    counts_ = window_.counts;
  }
}

// False means that the window was not filled and the caller has to read another way. On that path
// index_ is empty, either from before or because take_window() dropped it.
bool ChartSession::load_indexed(long first, long count) {
  if (!index_) return false;
  const AverageChoice& a = overlays_.average;
  const AverageChoice& b = overlays_.second;
  if (!DayIndex::holds(span())) {
    // Candles of several months: every one of them fits the screen.
    return take_window(index_->read_months(months_, a, b));
  }
  if (first < 0 && period_ == Period::Day && !overlays_.rsi && !index_->counted()) {
    // The last days at once, from the file's end, while it is counted.
    bool whole = false;
    if (std::optional<Window> w = index_->read_last(count, a, b, &whole)) {
      take_window(std::move(w));
      // When the days read from the end turn out to be the whole file, their indexes are already
      // the final ones and no count is awaited.
      uncounted_ = !whole;
      return true;
    }
  }
  uncounted_ = false;
  const std::optional<long> total = index_->candles(span());
  if (!total) return take_window(std::nullopt);
  const long start = first < 0 ? std::max<long>(0, *total - count)
                               : std::max<long>(0, first - std::max<long>(visible(), lead()));
  // The R.S.I. once its run has come in; until then the pane says so, and
  // the chart does not wait for it.
  const bool rsi = overlays_.rsi && index_->rsi_ready();
  // Remembers that the candles just read lack their R.S.I., so that poll() or settle() reads them
  // again once it is ready.
  rsi_pending_ = overlays_.rsi && !rsi;
  return take_window(index_->read(span(), start, count, a, b, rsi));
}

// Sets window_ and counts_ together, so the totals match the candles held. On failure the old
// candles stay in window_ until load() replaces them, but the counts are cleared so that a stale
// total is not reused.
bool ChartSession::take_window(std::optional<Window> w) {
  if (!w) {
    rsi_pending_ = false;
    // Not plain lines after all, or changed again under a new count: from
    // the start from now on.
    index_.reset();
    counts_ = {};
    return false;
  }
  window_ = std::move(*w);
  counts_ = window_.counts;
  return true;
}

int ChartSession::ready_fd() const { return index_ ? index_->ready_fd() : -1; }

// index_ is tested a second time because take_count() drops it when the count fails. The R.S.I.
// reload comes after the count, since view_first_ must be a place in the whole file before load()
// is given it.
bool ChartSession::poll() {
  if (!index_) return false;
  index_->took_word();
  bool changed = false;
  if (uncounted_ && index_->counted()) {
    take_count();
    changed = true;
  }
  if (index_ && rsi_pending_ && overlays_.rsi && index_->rsi_ready()) {
    load(view_first_);  // the candles held again, with their R.S.I.
    changed = true;
  }
  return changed;
}

void ChartSession::settle() {
  take_count();
  if (index_ && rsi_pending_ && overlays_.rsi) {
    index_->wait_rsi();
    load(view_first_);
  }
}

// uncounted_ is set only by load_indexed() while it holds an index, so index_ can be used here
// without a test. The flag is cleared first, which makes a second call return at once.
void ChartSession::take_count() {
  if (!uncounted_) return;
  uncounted_ = false;
  const long days = index_->days();  // waits for the count
  // A total below the days already held cannot be a count of this file, so the index is given up
  // and cursor and view are placed anew at the end.
  if (days < counts_.days) {
    // Not counted after all: read from the start.
    index_.reset();
    load(-1);
    cursor_ = counts_.candles - 1;
    view_first_ = counts_.candles - visible();
    ensure_visible();
    return;
  }
  // The same days, now counted from the file's first.
  const long shift = days - counts_.days;
  window_.first += shift;
  for (Candle& c : window_.candles) c.last_day += shift;
  // Both totals are the same number because only a chart of single days is ever read before the
  // count.
  counts_ = {days, days};
  window_.counts = counts_;
  cursor_ += shift;
  view_first_ += shift;
  ensure_visible();
}

// Asks the index, then the held window if it covers every candle, and reads the file only when
// neither gives a candle. For weeks ending on days 4, 9 and 14, day 7 belongs to the second, the
// first whose last day is not before it.
std::optional<long> ChartSession::candle_of_day(long day) const {
  if (index_ && DayIndex::holds(span())) {
    if (const std::optional<long> at = index_->candle_of_day(span(), day)) return at;
  } else if (window_.first == 0 && static_cast<long>(window_.candles.size()) == counts_.candles) {
    // Every candle is held: the first that ends on the day or after it.
    const auto at = std::find_if(window_.candles.begin(), window_.candles.end(),
                                 [&](const Candle& c) { return c.last_day >= day; });
    if (at != window_.candles.end()) return at - window_.candles.begin();
  }
  return candle_index_of(dir_, file_, span(), day);
}

void ChartSession::resize(int width, int height) {
  width_ = width;
  height_ = height;
  // Candles of several months are sized to the screen, so a new width can call for another
  // grouping. That renumbers the candles, and reload_all() finds the cursor's day again.
  if (period_ == Period::Month && months_ > 1 && months_to_fit() != months_) {
    months_ = months_to_fit();
    reload_all();
    return;
  }
  if (uncounted_ && counts_.candles < 3L * most_visible()) {
    // Still the file's last days, not yet counted: as many of them read
    // again from its end as the new size shows, the cursor on the last.
    load(-1);
    cursor_ = counts_.candles - 1;
    view_first_ = std::max<long>(0, counts_.candles - visible());
  }
  ensure_visible();
}

// Two columns a candle or four a bar, whatever the file's length. Unlike visible() it does not use
// counts_, so it can size a read before the totals are known.
int ChartSession::most_visible() const {
  return std::max(plot_columns(width_) / (bars_ ? 4 : 2), 1);
}

// Zero while the steps are off. For candles longer than a day, one is enough because each is drawn
// against the candle just before it.
long ChartSession::lead() const {
  if (!overlays_.steps) return 0;
  if (period_ != Period::Day) return 1;
  // Days of the period before the first shown, and of that day's own period
  // before it: at most a week's seven days and another's, or a month's 31
  // and another's.
  switch (overlays_.step_period) {
    case TradingPeriod::Day: return 1;
    case TradingPeriod::Week: return 14;
    case TradingPeriod::Month: return 62;
  }
  return 1;
}

// Rounds up, so the last months are not left off the screen: 240 months on 34 candles give (240 +
// 33) / 34 = 8 months each. It works from month_total_, since counts_ holds the number of grouped
// candles once they are in use.
int ChartSession::months_to_fit() const {
  const long vis = most_visible();
  return static_cast<int>(std::max<long>(1, (month_total_ + vis - 1) / vis));
}

// Null for a candle outside the window. The pointer is good only until the next load replaces
// window_, so callers should take what they need first.
const Candle* ChartSession::candle_at(long index) const {
  const long at = index - window_.first;
  if (at < 0 || at >= static_cast<long>(window_.candles.size())) return nullptr;
  return &window_.candles[static_cast<std::size_t>(at)];
}

// Call this after any change to the cursor, the view, the candle width or the lead. The order
// matters: the cursor is put in range, the view follows it, the view is put in range, and only
// then is it known which candles must be held.
void ChartSession::ensure_visible() {
  const long vis = visible();
  const long total = counts_.candles;
  cursor_ = std::clamp<long>(cursor_, 0, std::max<long>(total - 1, 0));
  if (cursor_ < view_first_) view_first_ = cursor_;
  if (cursor_ >= view_first_ + vis) view_first_ = cursor_ - vis + 1;
  view_first_ = std::clamp<long>(view_first_, 0, std::max<long>(total - vis, 0));
  const long last = std::min(view_first_ + vis, total) - 1;
  // Too few candles before the view call for a read only if the file has earlier ones; at
  // window_.first 0 there are none to fetch.
  const bool lead_short = view_first_ - window_.first < lead() && window_.first > 0;
  if (total > 0 && (!candle_at(view_first_) || !candle_at(last) || lead_short)) load(view_first_);
}

void ChartSession::move_cursor(long to) {
  cursor_ = to;
  ensure_visible();
}

// Keeps the cursor's day across a change of candle length, where the old index means nothing. The
// day is copied before load() replaces the window, and the load comes before the search because
// the new totals are needed. A cursor on the last candle stays on the last one.
void ChartSession::reload_all() {
  const Candle* at = candle_at(cursor_);
  const long day = at ? at->last_day : -1;
  const bool at_end = cursor_ == counts_.candles - 1;
  load(-1);
  std::optional<long> index;
  if (!at_end && day >= 0) index = candle_of_day(day);
  cursor_ = index ? *index : counts_.candles - 1;
  view_first_ = cursor_ - visible() / 2;
  ensure_visible();
}

// Steps from the rung drawn at the top now, so the first press starts from what the user sees.
// When every rung fits, the place goes back to -1, as the ladder key also sets it.
void ChartSession::scroll_ladder(int by) {
  const LadderPart part = ladder_part(view(), height_);
  const int most = static_cast<int>(part.rungs.size()) - part.shown;
  ladder_top_ = most > 0 ? std::clamp(part.first + by, 0, most) : -1;
}

// Requires an open prompt. Escape is told by its character, not by its key, because q also maps to
// Quit and must remain a letter that can be typed.
void ChartSession::typed_key(Key k, char32_t typed) {
  if (k == Key::Enter) {
    accept_typed();
  } else if (typed == 27) {
    prompt_.reset();
  } else if (k == Key::Backspace) {
    if (!prompt_->text.empty()) prompt_->text.pop_back();
  } else if (typed >= 0x20 && typed < 0x7F && prompt_->text.size() < 16) {
    prompt_->text.push_back(static_cast<char>(typed));
  }
}

void ChartSession::accept_typed() {
  // The answer is copied and the prompt closed before it is checked, so a refused answer also ends
  // the typing and its message can be shown.
  const Prompt p = *prompt_;
  prompt_.reset();
  switch (p.asked) {
    case Asked::Forward: {
      if (p.text.empty()) {
        forward_.reset();  // no cash values
        break;
      }
      const std::optional<float> f = parse_typed_number(p.text);
      if (!f) {
        message_ = "THE FORWARD IS A NUMBER OF POINTS, NOT " + cli::quoted_argument(p.text);
        break;
      }
      forward_ = *f;
      break;
    }
    case Asked::Date: go_to(p.text); break;
    case Asked::AverageDays: {
      // One length for the first average, or two for both; an average that
      // was off is drawn simple.
      std::size_t days[2] = {0, 0};
      int given = 0;
      bool sound = true;
      std::istringstream words(p.text);
      for (std::string word; sound && words >> word;) {
        const std::optional<float> value = parse_typed_number(word);
        // The test of given comes first and keeps a third word from being stored past the array.
        // The range is checked before the cast to int, and the cast finds fractions: 2.5 becomes
        // 2, which differs, so it is refused.
        sound = given < 2 && value && *value >= 1 && *value <= 9999 &&
                *value == static_cast<float>(static_cast<int>(*value));
        if (sound) days[given++] = static_cast<std::size_t>(*value);
      }
      if (!sound || given == 0) {
        message_ = "AN AVERAGE IS 1 TO 9999 DAYS: ONE LENGTH, OR TWO";
        break;
      }
      // Nothing is changed until all the words have passed. A single length leaves the second
      // average alone: 7 typed after 12 and 200 gives 7 and 200.
      AverageChoice* choices[2] = {&overlays_.average, &overlays_.second};
      for (int i = 0; i < given; ++i) {
        choices[i]->days = days[i];
        if (choices[i]->kind == AverageKind::None) choices[i]->kind = AverageKind::Simple;
      }
      load(view_first_);
      break;
    }
  }
}

// Copies the whole session first, held candles included, while the index is shared with the copy.
// The message is set after the copy is put back, since that would overwrite it. Failures other
// than a bad value or a read past the end go on to the caller.
bool ChartSession::key(Key k, Printer* printer, char32_t typed) {
  ChartSession before = *this;
  try {
    return take_key(k, printer, typed);
  } catch (const ConsoleError& e) {
    if (e.failure() != Failure::BadValue && e.failure() != Failure::ReadPastEnd) throw;
    *this = std::move(before);
    message_ = e.message();
    if (!e.detail().empty()) message_ += " (" + upper_case(e.detail()) + ")";
    return true;
  }
}

// An open prompt takes the key before the switch does, so letters are typed instead of acting as
// commands, and Quit does not end the session while a line is being typed.
bool ChartSession::take_key(Key k, Printer* printer, char32_t typed) {
  message_.clear();
  take_count();
  if (prompt_) {
    typed_key(k, typed);
    return true;
  }
  const long page = visible();
  switch (k) {
    case Key::Left: move_cursor(cursor_ - 1); break;
    case Key::Right: move_cursor(cursor_ + 1); break;
    case Key::PageUp:
      // The view moves by the same page as the cursor, so the cursor keeps its column. Moving the
      // cursor alone would only drag the view far enough to show it.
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
      } else if (months_ == 1 && counts_.candles > most_visible()) {
        // At this point a candle is one month, so the total is the number of months in the file.
        // It is saved because the reload replaces counts_ with the number of grouped candles.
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
    case Key::Average:
    case Key::SecondAverage: {
      AverageKind& kind = (k == Key::Average ? overlays_.average : overlays_.second).kind;
      kind = kind == AverageKind::None     ? AverageKind::Simple
             : kind == AverageKind::Simple ? AverageKind::Linear
                                           : AverageKind::None;
      // The averages are stored in the candles, so a change of kind needs a new read even when the
      // view has not moved.
      load(view_first_);
      break;
    }
    case Key::AverageDays: prompt_ = Prompt{Asked::AverageDays, ""}; break;
    case Key::GoTo: prompt_ = Prompt{Asked::Date, ""}; break;
    case Key::Bars:
      bars_ = !bars_;
      ensure_visible();
      break;
    case Key::Volume: overlays_.volume = !overlays_.volume; break;
    case Key::Rsi:
      overlays_.rsi = !overlays_.rsi;
      if (overlays_.rsi) load(view_first_);  // the R.S.I. of the candles held
      break;
    case Key::Steps:
      overlays_.steps = !overlays_.steps;
      // Turning the steps on raises lead(), and the window may then hold too few candles before
      // the view; ensure_visible() reads them.
      ensure_visible();
      break;
    case Key::StepMethod: {
      // The next method of qvdata levels' list, the steps shown.
      const auto at = std::find(kPivotMethods.begin(), kPivotMethods.end(), overlays_.step_method);
      overlays_.step_method = at + 1 == kPivotMethods.end() ? kPivotMethods.front() : *(at + 1);
      overlays_.steps = true;
      ensure_visible();
      break;
    }
    case Key::StepPeriod:
      overlays_.step_period =
          static_cast<TradingPeriod>((static_cast<int>(overlays_.step_period) + 1) % 3);
      overlays_.steps = true;
      ensure_visible();
      break;
    case Key::Contract:
      overlays_.contract = !overlays_.contract;
      if (overlays_.contract) show_contract();
      break;
    case Key::MoreDays:
    case Key::FewerDays: {
      std::size_t& days = overlays_.average.days;
      if (k == Key::MoreDays && days < 9999) ++days;
      if (k == Key::FewerDays && days > 1) --days;
      // While the average is off its length still changes, but no candle depends on it and the
      // read is saved.
      if (overlays_.average.kind != AverageKind::None) load(view_first_);
      break;
    }
    case Key::Ladder:
      overlays_.ladder = !overlays_.ladder;
      ladder_top_ = -1;
      break;
    case Key::LadderUp: scroll_ladder(-1); break;
    case Key::LadderDown: scroll_ladder(1); break;
    case Key::Forward:
      prompt_ = Prompt{Asked::Forward, ""};
      overlays_.ladder = true;
      break;
    // Without a prompt open, Enter and Backspace act as the help key.
    case Key::Enter:
    case Key::Backspace:
    case Key::Help: overlays_.help = !overlays_.help; break;
    case Key::Print:
      if (!printer) break;
      // A printer's failure is caught here and only reported, so key() does not undo the session
      // for it.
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

// The candle spans in the result point into window_, so a view must not be kept across a load or a
// change of the session.
ChartView ChartSession::view() const {
  ChartView v;
  v.currency = currency_;
  v.file = file_;
  v.period = period_;
  v.months = months_;
  v.first_index = view_first_;
  v.total = counts_.candles;
  v.counting = uncounted_;
  v.forward = forward_.value_or(0);
  v.cash = forward_.has_value();
  v.ladder_top = ladder_top_;
  v.slot = slot();
  v.printout = printout_;
  v.bars = bars_;
  v.contract = contract_;
  const long held_before =
      std::clamp<long>(view_first_ - window_.first, 0, static_cast<long>(window_.candles.size()));
  v.lead = std::span<const Candle>(window_.candles).first(static_cast<std::size_t>(held_before));
  v.lead_from_start = window_.first == 0;
  if (prompt_) {
    switch (prompt_->asked) {
      case Asked::Forward: v.prompt = "FORWARD IN POINTS (ENTER: NONE): "; break;
      case Asked::AverageDays: v.prompt = "AVERAGE DAYS (ONE, OR TWO FOR BOTH): "; break;
      case Asked::Date: v.prompt = "GO TO THE DAY (YYMMDD): "; break;
    }
    v.prompt += prompt_->text;
  }
  v.overlays = overlays_;
  v.message = message_;
  if (v.message.empty() && rsi_pending_ && overlays_.rsi) {
    v.message = "THE R.S.I. IS BEING WORKED OUT FROM THE FILE'S FIRST DAY";
  }
  const long n = std::min<long>(visible(), counts_.candles - view_first_);
  const long at = view_first_ - window_.first;
  // The candles are filled in only when the window covers the whole view; otherwise the span stays
  // empty and does not reach outside the vector.
  if (n > 0 && at >= 0 && at + n <= static_cast<long>(window_.candles.size())) {
    v.candles = std::span<const Candle>(window_.candles)
                    .subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
  }
  v.cursor = static_cast<int>(cursor_ - view_first_);
  return v;
}

// Copies the candles, so the result outlives later loads, unlike the spans in the view.
std::vector<Candle> ChartSession::shown() const {
  const ChartView v = view();
  return {v.candles.begin(), v.candles.end()};
}

std::vector<std::optional<MethodLevels>> ChartSession::steps_shown() const {
  if (!overlays_.steps) return {};
  const ChartView v = view();
  return traded_against(v.lead, v.lead_from_start, v.candles, v.period, overlays_.step_method,
                        overlays_.step_period);
}

Grid ChartSession::draw(Glyphs glyphs) const { return draw_chart(view(), width_, height_, glyphs); }

std::vector<std::string> ChartSession::print_lines() const {
  // The printout never shows its own message; from a terminal too small for
  // the chart it is the chart of 80 x 25.
  ChartSession paper = *this;
  paper.message_.clear();
  paper.prompt_.reset();
  paper.printout_ = true;
  if (width_ < kMinWidth || height_ < kMinHeight) paper.resize(80, 25);
  const Grid g = paper.draw(Glyphs::Ascii);
  std::vector<std::string> lines;
  for (int r = 0; r < g.height(); ++r) {
    std::string line = g.row_text(r);
    // On a row of blanks the search gives npos, and adding 1 wraps to 0, so the whole row is
    // erased. The loop below can then drop the empty rows at the end.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A leading bar marks a print command and is cut from what is shown: 2 with "|lpr -P desk" reads
// "2 printouts sent to the print command 'lpr -P desk'".
std::string printouts_told(int printouts, std::string_view destination) {
  if (printouts <= 0) return "";
  std::string text = std::to_string(printouts) + (printouts == 1 ? " printout" : " printouts");
  if (!destination.empty() && destination.front() == '|') {
    return text + " sent to the print command " + cli::quoted_argument(destination.substr(1));
  }
  return text + " appended to " + cli::quoted_argument(destination);
}

}  // namespace qv::chart

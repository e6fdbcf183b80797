// Days into periods: a new period begins with the first day of another.
#include "levels/trading_periods.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {
// Gathers days into periods, one open at a time: add() hands back the open period when a day of
// another arrives, and finish() hands back the last. The names are indexed by enum value, so their
// order must match.
constexpr const char* kPeriodNames[] = {"day", "week", "month"};
}  // namespace

const char* period_name(TradingPeriod kind) { return kPeriodNames[static_cast<int>(kind)]; }

std::optional<TradingPeriod> period_named(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (name == kPeriodNames[i]) return static_cast<TradingPeriod>(i);
  }
  return std::nullopt;
}

std::optional<PeriodDays> PeriodBuilder::add(int day, const DailyRecord& d) {
  const PeriodOf p = period_of(kind_, day);
  std::optional<PeriodDays> done;
  if (open_ && open_->period == p) {
    PeriodDays& o = *open_;
    o.last_day = std::max(o.last_day, day);
    o.first_day = std::min(o.first_day, day);
    ++o.days;
    o.prices.high = std::max(o.prices.high, d.high);
    o.prices.low = std::min(o.prices.low, d.low);
    // The latest added day sets the close, whatever its number, so days must arrive in order.
    o.prices.close = d.close;
    return done;
  }
  done = std::move(open_);
  open_ = PeriodDays{p, day, day, 1, PeriodPrices{d.open, d.high, d.low, d.close}};
  return done;
}

std::optional<PeriodDays> PeriodBuilder::finish() {
  std::optional<PeriodDays> done = std::move(open_);
  // A moved-from optional still holds a value; without the reset a second finish() would return a
  // period again.
  open_.reset();
  return done;
}

}  // namespace qv

// Totals, averages, position and gross result of a trading session.
#include "pnl/pnl_calc.h"

#include <cmath>

namespace qv {

namespace {
// Dollars per price point per contract.
constexpr float kDollarsPerPoint = 12.5f;

// False for nan as well as for either infinity, so one test catches an overflow and an undefined
// result such as inf - inf.
bool finite(float v) { return std::isfinite(v); }
}  // namespace

std::string_view pnl_error_text(PnlError error) {
  switch (error) {
    case PnlError::BuysAddUpToZero: return "THE BUYS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE";
    case PnlError::SellsAddUpToZero: return "THE SELLS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE";
    case PnlError::TooLarge: return "RESULT TOO LARGE";
  }
  return "CALCULATION FAILED";
}

PnlCalculated<SideTotals> open_side(TradeEntry first) {
  SideTotals side;
  side.total = first.price * first.contracts;
  side.count = first.contracts;
  if (!finite(side.total) || !finite(side.count)) return PnlError::TooLarge;
  return side;
}

// The new totals go into a fresh value, so a refused entry leaves the caller's `side` as it was.
// Negative contracts take back both count and amount: 2 at 6500 and then -1 at 6400 leave a total
// of 6600 on 1 contract.
PnlCalculated<SideTotals> add_to_side(const SideTotals& side, TradeEntry entry) {
  SideTotals next;
  const float amount = entry.price * entry.contracts;
  next.total = side.total + amount;
  next.count = side.count + entry.contracts;
  if (!finite(amount) || !finite(next.total) || !finite(next.count)) return PnlError::TooLarge;
  return next;
}

PnlCalculated<float> side_average(const SideTotals& side, TradeSide which) {
  // This has to come before the division: 0 / 0 gives nan, which the check below would report as
  // TooLarge.
  if (side.count == 0.0f) {
    return which == TradeSide::Buys ? PnlError::BuysAddUpToZero : PnlError::SellsAddUpToZero;
  }
  const float average = side.total / side.count;
  // A fractional count can still push the quotient out of range: 3e38 / 0.5 overflows.
  if (!finite(average)) return PnlError::TooLarge;
  return average;
}

PositionKind position_kind(float position) {
  if (position > 0.0f) return PositionKind::Long;
  if (position < 0.0f) return PositionKind::Short;
  return PositionKind::Flat;
}

PnlCalculated<PnlResult> compute_result(const SideTotals& buys, const SideTotals& sells) {
  // Buys go first, so when both sides add up to 0 the buys are the ones reported.
  const PnlCalculated<float> long_average = side_average(buys, TradeSide::Buys);
  if (!long_average) return long_average.failure();
  const PnlCalculated<float> short_average = side_average(sells, TradeSide::Sells);
  if (!short_average) return short_average.failure();

  PnlResult r{};
  r.long_average = *long_average;
  r.buy_count = buys.count;
  r.short_average = *short_average;
  r.sell_count = sells.count;
  r.position = buys.count - sells.count;
  r.difference = r.short_average - r.long_average;
  // A long position values the contracts sold; flat or short, those bought.
  r.matched = position_kind(r.position) == PositionKind::Long ? sells.count : buys.count;
  // Each step rounds to float, so regrouping the products can change the last digits. With 3
  // bought at 6500 and 1 sold at 6480, -20 x 1 x 12.5 gives -250.
  const float points = r.difference * r.matched;
  r.p_and_s = points * kDollarsPerPoint;
  // Checking this late is enough, because an overflowed difference stays infinite or turns to nan
  // in the products.
  if (!finite(r.position) || !finite(r.difference) || !finite(points) || !finite(r.p_and_s)) {
    return PnlError::TooLarge;
  }
  return r;
}

}  // namespace qv

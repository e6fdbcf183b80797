// The arithmetic of the purchase and sale calculator: running totals of the
// buys and the sells, their average prices, the open position and the gross
// result ("P and S") at 12.5 dollars per price point per contract. Pure
// single-precision functions; a side whose contracts add up to 0 and a
// result too large for a float are reported, never computed into inf or nan.
#pragma once

#include <string_view>

#include "console/arithmetic/calculated.h"

namespace qv {

// Why a calculation cannot go on.
enum class PnlError {
  BuysAddUpToZero,   // the average of the buys would divide by zero
  SellsAddUpToZero,  // the average of the sells would divide by zero
  TooLarge,          // a total, average or result beyond the float range
};

// The one-line text a trader sees before the calculator ends.
std::string_view pnl_error_text(PnlError error);

// A value of the calculator, or why it could not be computed.
template <typename T>
using PnlCalculated = Calculated<T, PnlError>;

enum class TradeSide { Buys, Sells };

// One purchase or sale as typed: the price in points and the contracts.
struct TradeEntry {
  float price;
  float contracts;
};

// The running totals of one side.
struct SideTotals {
  float count = 0.0f;  // contracts bought (or sold)
  float total = 0.0f;  // sum of price x contracts
};

// The first entry of a side sets its totals: total = price x contracts,
// count = contracts.
PnlCalculated<SideTotals> open_side(TradeEntry first);

// A further entry: total = total + price x contracts, count = count + contracts.
PnlCalculated<SideTotals> add_to_side(const SideTotals& side, TradeEntry entry);

// The average price of a side: total / count.
PnlCalculated<float> side_average(const SideTotals& side, TradeSide which);

enum class PositionKind { Flat, Long, Short };

struct PnlResult {
  float long_average;  // average price of the buys
  float buy_count;
  float short_average;  // average price of the sells
  float sell_count;
  float position;    // buy count - sell count
  float difference;  // short average - long average
  float matched;     // contracts valued: the buy count when flat or short, else the sell count
  float p_and_s;     // difference x matched x 12.5, in that order
};

// Flat at 0, long above it, short below.
PositionKind position_kind(float position);

// The result screen's figures from the final totals of both sides.
PnlCalculated<PnlResult> compute_result(const SideTotals& buys, const SideTotals& sells);

}  // namespace qv

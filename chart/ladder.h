// The ladder of a day: every level drawn for it sorted by price, each with
// its distance from the settle in points (0.0001 of the quotation), and the
// levels that lie within a few points of their neighbour marked as one zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/day_figures.h"

namespace qv::chart {

// Levels this many points or fewer from the next one up or down belong to
// one zone.
inline constexpr long kZonePoints = 5;

// What a level is: its line, its label's colour and its place among the
// labels follow from its kind, never from the text of its tag.
enum class LevelKind : std::uint8_t {
  Resistance,
  Pivot,
  Support,
  Fibonacci,
  Average,
  Settle,
  SecondAverage,
  ContractHigh,
  ContractLow
};

struct Rung {
  LevelKind kind;
  std::string tag;  // "R1", "P", "F+3", "MA", "SET" for the settle itself
  float price;
  long points = 0;  // price - settle in points, rounded to the nearest
  int zone = -1;    // rungs of one zone share a number; -1 for a rung alone
  std::optional<float> cash = std::nullopt;  // for the forward, where it can be worked out
};

// The tag of each level as the chart labels it: R4 to R1, P, S1 to S4 in the
// sheet's order; the Fibonacci levels F+1 (nearest the settle) to F+7 above
// and F-1 to F-7 below; the averages MA and MA2. Each with its cash value
// from its own sheet; the averages' by the one step for a forward
// (`cash_form`).
std::vector<Rung> tagged_levels(const DayFigures& figures, bool pivot, bool fibonacci,
                                std::optional<float> average,
                                std::optional<float> second_average = std::nullopt,
                                float forward = 0, CashForm cash_form = CashForm::Reciprocal);

// The rungs of `levels` and the settle (with its cash value), highest price
// first, with distances and zones.
std::vector<Rung> ladder(std::vector<Rung> levels, float settle,
                         std::optional<float> settle_cash = std::nullopt);

// Points between two prices of the quotation: (price - settle) x 10000,
// rounded to the nearest whole point.
long points_between(float price, float settle);

}  // namespace qv::chart

// Sorting a day's levels into a ladder of rungs and zones.
#include "chart/ladder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "levels/sheet_rules.h"

namespace qv::chart {

// Gathers a day's levels as tagged rungs and turns such a list into a ladder sorted by price.
// tagged_levels leaves points at 0 and zone at -1; ladder adds the settle, sorts, and then fills
// in both. Distances and zone gaps go through the same points_between, so they share one rounding.
// The list from tagged_levels is in sheet order and not by price, so it has to pass through ladder
// before neighbours mean anything.
std::vector<Rung> tagged_levels(const DayFigures& f, bool pivot, bool fibonacci,
                                std::optional<float> average, std::optional<float> second_average,
                                float forward, CashForm cash_form) {
  std::vector<Rung> out;
  if (pivot && f.pivot) {
    const LevelSheet& s = *f.pivot;
    using enum LevelKind;
    const Rung levels[] = {
        {Resistance, "R4", s.r4}, {Resistance, "R3", s.r3}, {Resistance, "R2", s.r2},
        {Resistance, "R1", s.r1}, {Pivot, "P", s.p},        {Support, "S1", s.s1},
        {Support, "S2", s.s2},    {Support, "S3", s.s3},    {Support, "S4", s.s4}};
    // The index of R4, from which the cash values are matched to their rungs by position.
    const std::size_t at = out.size();
    out.insert(out.end(), std::begin(levels), std::end(levels));
    if (f.pivot_cash) {
      const LevelSheet& c = *f.pivot_cash;
      // Must keep the order of `levels` above, R4 to S4, or a rung would get another level's cash
      // value.
      const float cash[] = {c.r4, c.r3, c.r2, c.r1, c.p, c.s1, c.s2, c.s3, c.s4};
      for (std::size_t i = 0; i < std::size(cash); ++i) out[at + i].cash = cash[i];
    }
  }
  if (fibonacci && f.fibonacci) {
    const DailyFib& fib = *f.fibonacci;
    // The sheet lists resistance from the widest ratio down and support from
    // the narrowest: F+7 first, F-1 first.
    for (std::size_t i = 0; i < fib.resistance.size(); ++i) {
      // With seven resistances, i = 0 gives F+7 and i = 6 gives F+1.
      out.push_back(Rung{LevelKind::Fibonacci, "F+" + std::to_string(fib.resistance.size() - i),
                         fib.resistance[i].futures, 0, -1, fib.resistance[i].cash});
    }
    for (std::size_t i = 0; i < fib.support.size(); ++i) {
      out.push_back(Rung{LevelKind::Fibonacci, "F-" + std::to_string(i + 1), fib.support[i].futures,
                         0, -1, fib.support[i].cash});
    }
  }
  const auto add_average = [&](LevelKind kind, const char* tag, std::optional<float> price) {
    if (!price) return;
    // Where no cash value can be worked out the rung is still added, with an empty `cash`.
    const Calculated<float> cash = cash_for_forward(*price, forward, cash_form);
    out.push_back(
        Rung{kind, tag, *price, 0, -1, cash ? std::optional<float>(*cash) : std::nullopt});
  };
  add_average(LevelKind::Average, "MA", average);
  add_average(LevelKind::SecondAverage, "MA2", second_average);
  return out;
}

long points_between(float price, float settle) {
  const float difference = price - settle;
  // Float differences are seldom whole points, so the product is rounded and not cut off: .6530
  // less .6525 must give 5. Halves go away from zero on both sides.
  return std::lround(static_cast<double>(difference) * 10000.0);
}

std::vector<Rung> ladder(std::vector<Rung> levels, float settle, std::optional<float> settle_cash) {
  // Added last, so at an equal price the stable sort puts the settle below the other levels.
  levels.push_back(Rung{LevelKind::Settle, "SET", settle, 0, -1, settle_cash});
  // Highest first; at one price the order given stays (R before P before S).
  std::stable_sort(levels.begin(), levels.end(),
                   [](const Rung& a, const Rung& b) { return a.price > b.price; });
  for (Rung& r : levels) r.points = points_between(r.price, settle);
  int zones = 0;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    // Neighbours alone are compared, so a zone can be wider than kZonePoints: rungs at 5, 2, 0 and
    // -5 points have gaps of 3, 2 and 5 and make one zone.
    if (points_between(levels[i - 1].price, levels[i].price) <= kZonePoints) {
      // A number is taken when a first close pair is found, so zones count from 0 at the highest
      // price and lone rungs use up none.
      if (levels[i - 1].zone < 0) levels[i - 1].zone = zones++;
      levels[i].zone = levels[i - 1].zone;
    }
  }
  return levels;
}

}  // namespace qv::chart

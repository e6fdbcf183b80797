// Sorting a day's levels into a ladder of rungs and zones.
#include "chart/ladder.h"

#include <algorithm>
#include <cmath>

namespace qv::chart {

std::vector<Rung> tagged_levels(const DayFigures& f, bool pivot, bool fibonacci,
                                std::optional<float> average) {
  std::vector<Rung> out;
  if (pivot && f.pivot) {
    const LevelSheet& s = *f.pivot;
    using enum LevelKind;
    const Rung levels[] = {
        {Resistance, "R4", s.r4}, {Resistance, "R3", s.r3}, {Resistance, "R2", s.r2},
        {Resistance, "R1", s.r1}, {Pivot, "P", s.p},        {Support, "S1", s.s1},
        {Support, "S2", s.s2},    {Support, "S3", s.s3},    {Support, "S4", s.s4}};
    out.insert(out.end(), std::begin(levels), std::end(levels));
  }
  if (fibonacci && f.fibonacci) {
    const DailyFib& fib = *f.fibonacci;
    // The sheet lists resistance from the widest ratio down and support from
    // the narrowest: F+7 first, F-1 first.
    for (std::size_t i = 0; i < fib.resistance.size(); ++i) {
      out.push_back(Rung{LevelKind::Fibonacci, "F+" + std::to_string(fib.resistance.size() - i),
                         fib.resistance[i].futures});
    }
    for (std::size_t i = 0; i < fib.support.size(); ++i) {
      out.push_back(
          Rung{LevelKind::Fibonacci, "F-" + std::to_string(i + 1), fib.support[i].futures});
    }
  }
  if (average) out.push_back(Rung{LevelKind::Average, "MA", *average});
  return out;
}

long points_between(float price, float settle) {
  const float difference = price - settle;
  return std::lround(static_cast<double>(difference) * 10000.0);
}

std::vector<Rung> ladder(std::vector<Rung> levels, float settle) {
  levels.push_back(Rung{LevelKind::Settle, "SET", settle});
  // Highest first; at one price the order given stays (R before P before S).
  std::stable_sort(levels.begin(), levels.end(),
                   [](const Rung& a, const Rung& b) { return a.price > b.price; });
  for (Rung& r : levels) r.points = points_between(r.price, settle);
  int zones = 0;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    if (points_between(levels[i - 1].price, levels[i].price) <= kZonePoints) {
      if (levels[i - 1].zone < 0) levels[i - 1].zone = zones++;
      levels[i].zone = levels[i - 1].zone;
    }
  }
  return levels;
}

}  // namespace qv::chart

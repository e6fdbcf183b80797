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
    const std::pair<const char*, float> levels[] = {{"R4", s.r4}, {"R3", s.r3}, {"R2", s.r2},
                                                    {"R1", s.r1}, {"P", s.p},   {"S1", s.s1},
                                                    {"S2", s.s2}, {"S3", s.s3}, {"S4", s.s4}};
    for (const auto& [tag, price] : levels) out.push_back(Rung{tag, price, 0});
  }
  if (fibonacci && f.fibonacci) {
    const DailyFib& fib = *f.fibonacci;
    // The sheet lists resistance from the widest ratio down and support from
    // the narrowest: F+7 first, F-1 first.
    for (std::size_t i = 0; i < fib.resistance.size(); ++i) {
      out.push_back(
          Rung{"F+" + std::to_string(fib.resistance.size() - i), fib.resistance[i].futures, 0});
    }
    for (std::size_t i = 0; i < fib.support.size(); ++i) {
      out.push_back(Rung{"F-" + std::to_string(i + 1), fib.support[i].futures, 0});
    }
  }
  if (average) out.push_back(Rung{"MA", *average, 0});
  return out;
}

long points_between(float price, float settle) {
  const float difference = price - settle;
  return std::lround(static_cast<double>(difference) * 10000.0);
}

std::vector<Rung> ladder(std::vector<Rung> levels, float settle) {
  levels.push_back(Rung{"SET", settle, 0});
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

// The pivot methods, each step a float of its own in the order of the
// method's formula.
#include "levels/pivot_methods.h"

#include <cctype>
#include <cmath>
#include <string>

namespace qv {

namespace {

// Computes one period's levels by any of six methods and judges how a later period met a level.
// method_levels picks the method's function, which fills a Builder; its done() hands back the
// levels or Overflow, so every method shares one finiteness check. Level numbers serve as array
// index and as bit number in the presence masks. These names must follow the order of both
// PivotMethod and kPivotMethods, because method_name indexes by enum value and method_named by
// position.
constexpr std::array<std::string_view, kPivotMethods.size()> kMethodNames = {
    "sheet", "classic", "woodie", "camarilla", "fibonacci", "demark"};

// Must match kLevelNames and keep P at kPivotIndex (4), since is_resistance and is_support compare
// against that index.
enum Level : std::size_t { R4, R3, R2, R1, P, S1, S2, S3, S4 };

// The shift binds tighter than the or, so each level adds its own bit: {R1, P, S1} gives 8 + 16 +
// 32 = 56.
constexpr std::uint16_t bits(std::initializer_list<Level> levels) {
  std::uint16_t b = 0;
  for (Level l : levels) b = static_cast<std::uint16_t>(b | 1u << l);
  return b;
}

// Sets a level's value and its presence bit together, so a value is never stored without being
// marked as given.
class Builder {
 public:
  void set(Level l, float v) {
    out_.level[l] = v;
    out_.present = static_cast<std::uint16_t>(out_.present | 1u << l);
  }
  // Looks only at levels that were set. An infinity or NaN from any earlier step shows up here, so
  // the methods need no checks of their own.
  Calculated<MethodLevels> done() const {
    for (std::size_t i = 0; i < kLevelCount; ++i) {
      if (out_.has(i) && !std::isfinite(out_.level[i])) return ArithmeticFailure::Overflow;
    }
    return out_;
  }

 private:
  MethodLevels out_;
};

// R1, S1, R2, S2 from a pivot as the classic method works them.
void first_two(Builder& b, float p, float h, float l) {
  const float twice = 2.0f * p;
  const float r1 = twice - l;
  const float s1 = twice - h;
  const float range = h - l;
  const float r2 = p + range;
  const float s2 = p - range;
  b.set(R1, r1);
  b.set(S1, s1);
  b.set(R2, r2);
  b.set(S2, s2);
}

// The classic pivot, (H + L + C) / 3, which the Fibonacci levels stand on
// too.
float classic_pivot(const PeriodPrices& x) {
  const float sum = x.high + x.low;
  const float total = sum + x.close;
  return total / 3.0f;
}

// With H = 110, L = 100, C = 105 the pivot is 315 / 3 = 105, R3 = 110 + 2 x 5 = 120 and S3 = 100 -
// 2 x 5 = 90.
Calculated<MethodLevels> classic(const PeriodPrices& x) {
  Builder b;
  const float p = classic_pivot(x);
  b.set(P, p);
  first_two(b, p, x.high, x.low);
  const float above_low = p - x.low;
  const float twice_above = 2.0f * above_low;
  const float r3 = x.high + twice_above;
  const float below_high = x.high - p;
  const float twice_below = 2.0f * below_high;
  const float s3 = x.low - twice_below;
  b.set(R3, r3);
  b.set(S3, s3);
  return b.done();
}

Calculated<MethodLevels> woodie(const PeriodPrices& x, std::optional<float> new_open) {
  Builder b;
  // Tests whether an open was given, not its value, so an open of 0 would still replace the close.
  const float c = new_open ? *new_open : x.close;
  const float sum = x.high + x.low;
  const float twice = 2.0f * c;
  const float total = sum + twice;
  const float p = total / 4.0f;
  b.set(P, p);
  first_two(b, p, x.high, x.low);
  return b.done();
}

// Levels spread from the close and no pivot is set, so has(P) is false. A range of 10 widens to
// 11; with C = 105, R4 = 110.5 and S4 = 99.5.
Calculated<MethodLevels> camarilla(const PeriodPrices& x) {
  Builder b;
  const float range = x.high - x.low;
  const float wide = range * 1.1f;
  constexpr float kDivisors[] = {12.0f, 6.0f, 4.0f, 2.0f};
  constexpr Level kUp[] = {R1, R2, R3, R4};
  constexpr Level kDown[] = {S1, S2, S3, S4};
  for (std::size_t i = 0; i < 4; ++i) {
    const float step = wide / kDivisors[i];
    const float up = x.close + step;
    const float down = x.close - step;
    b.set(kUp[i], up);
    b.set(kDown[i], down);
  }
  return b.done();
}

Calculated<MethodLevels> fibonacci(const PeriodPrices& x) {
  Builder b;
  const float p = classic_pivot(x);
  b.set(P, p);
  const float range = x.high - x.low;
  // The last ratio is a whole range, so R3 and S3 here equal the classic R2 and S2.
  constexpr float kRatios[] = {0.382f, 0.618f, 1.000f};
  constexpr Level kUp[] = {R1, R2, R3};
  constexpr Level kDown[] = {S1, S2, S3};
  for (std::size_t i = 0; i < 3; ++i) {
    const float step = kRatios[i] * range;
    const float up = p + step;
    const float down = p - step;
    b.set(kUp[i], up);
    b.set(kDown[i], down);
  }
  return b.done();
}

Calculated<MethodLevels> demark(const PeriodPrices& x) {
  Builder b;
  float total = 0;
  // The comparison is exact, so the last branch needs close and open to be the same float. With O
  // = 102, H = 110, L = 100, C = 105 the total is 220 + 100 + 105 = 425, giving P = 106.25, R1 =
  // 112.5 and S1 = 102.5.
  if (x.close < x.open) {
    const float twice_low = 2.0f * x.low;
    const float first = x.high + twice_low;
    total = first + x.close;
  } else if (x.close > x.open) {
    const float twice_high = 2.0f * x.high;
    const float first = twice_high + x.low;
    total = first + x.close;
  } else {
    const float first = x.high + x.low;
    const float twice_close = 2.0f * x.close;
    total = first + twice_close;
  }
  const float p = total / 4.0f;
  const float half = total / 2.0f;
  const float r1 = half - x.low;
  const float s1 = half - x.high;
  b.set(P, p);
  b.set(R1, r1);
  b.set(S1, s1);
  return b.done();
}

Calculated<MethodLevels> sheet(const PeriodPrices& x) {
  const Calculated<LevelSheet> s = compute_levels(x.high, x.low, x.close);
  if (!s) return s.failure();
  Builder b;
  // Listed in Level order, because the loop uses the position as the level number.
  const float v[] = {s->r4, s->r3, s->r2, s->r1, s->p, s->s1, s->s2, s->s3, s->s4};
  for (std::size_t i = 0; i < kLevelCount; ++i) b.set(static_cast<Level>(i), v[i]);
  return b.done();
}

}  // namespace

std::string_view method_name(PivotMethod m) { return kMethodNames[static_cast<std::size_t>(m)]; }

// The match is exact and case counts: "classic" is found, "Classic" gives none, unlike
// level_named.
std::optional<PivotMethod> method_named(std::string_view name) {
  for (std::size_t i = 0; i < kMethodNames.size(); ++i) {
    if (name == kMethodNames[i]) return kPivotMethods[i];
  }
  return std::nullopt;
}

std::optional<std::size_t> level_named(std::string_view name) {
  std::string lower(name);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kLevelCount; ++i) {
    if (lower == kLevelNames[i]) return i;
  }
  return std::nullopt;
}

// Must list the same levels as the method's function sets; a change to one needs the other.
std::uint16_t levels_of(PivotMethod m) {
  switch (m) {
    case PivotMethod::Sheet: return bits({R4, R3, R2, R1, P, S1, S2, S3, S4});
    case PivotMethod::Classic: return bits({R3, R2, R1, P, S1, S2, S3});
    case PivotMethod::Woodie: return bits({R2, R1, P, S1, S2});
    case PivotMethod::Camarilla: return bits({R4, R3, R2, R1, S1, S2, S3, S4});
    case PivotMethod::Fibonacci: return bits({R3, R2, R1, P, S1, S2, S3});
    case PivotMethod::Demark: return bits({R1, P, S1});
  }
  return 0;
}

Calculated<MethodLevels> method_levels(PivotMethod m, const PeriodPrices& x,
                                       std::optional<float> new_open) {
  switch (m) {
    case PivotMethod::Sheet: return sheet(x);
    case PivotMethod::Classic: return classic(x);
    case PivotMethod::Woodie: return woodie(x, new_open);
    case PivotMethod::Camarilla: return camarilla(x);
    case PivotMethod::Fibonacci: return fibonacci(x);
    case PivotMethod::Demark: return demark(x);
  }
  // Reached only by a value outside the enum.
  return ArithmeticFailure::Overflow;
}

// A resistance tests only the high, so a period trading wholly above it still counts as reached;
// the pivot must lie inside the range. A settle exactly on the level is not beyond it: resistance
// 110 with high 110 and close 110 gives {true, false}.
LevelOutcome level_outcome(std::size_t level, float value, const PeriodPrices& period) {
  if (is_resistance(level)) return {period.high >= value, period.close > value};
  if (is_support(level)) return {period.low <= value, period.close < value};
  return {period.low <= value && value <= period.high, false};
}

}  // namespace qv

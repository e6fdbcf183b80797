// The pivot methods against the traders' worked examples, in single
// precision, and how a period's range and settle meet a level.
#include "levels/pivot_methods.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv {
namespace {

// Runs the pivot methods on fixed periods and compares their levels with figures written as text.
// Each row of the example table goes through method_levels, its named levels are looked up by
// level_named, and their values are rounded to the expected text's decimals. Further tests cover
// which levels a method gives, its name, agreement with compute_levels, overflow, and how
// level_outcome judges touching and settling. The tests share constants only, so their order does
// not matter.
struct Expected {
  const char* level;
  const char* value;  // to as many decimals as the example gives
};

// `levels` names just the levels to check, so a row may leave out others the method gives.
struct WorkedExample {
  const char* name;
  PivotMethod method;
  PeriodPrices prices;  // open, high, low, settle
  std::optional<float> new_open;
  std::vector<Expected> levels;
};

// The settle is above the open in kUp, below it in kDown and equal to it in kFlat, the three cases
// the Demark rows tell apart.
const PeriodPrices kUp = {1.1920f, 1.2000f, 1.1900f, 1.1950f};
const PeriodPrices kDown = {0.6600f, 0.6650f, 0.6510f, 0.6530f};
const PeriodPrices kFlat = {0.6600f, 0.6650f, 0.6510f, 0.6600f};

// Woodie with the new open puts it in the settle's place: (1.2000 + 1.1900 + 2 x 1.1960) / 4 =
// 1.1955. Demark doubles the high, the low or the settle as the settle is above, below or at the
// open: for kDown, (0.6650 + 2 x 0.6510 + 0.6530) / 4 = 0.6550.
const WorkedExample kExamples[] = {
    {"classic up",
     PivotMethod::Classic,
     kUp,
     {},
     {{"p", "1.1950"},
      {"r1", "1.2000"},
      {"s1", "1.1900"},
      {"r2", "1.2050"},
      {"r3", "1.2100"},
      {"s3", "1.1800"}}},
    {"woodie up", PivotMethod::Woodie, kUp, {}, {{"p", "1.1950"}, {"r1", "1.2000"}}},
    {"woodie with the new open", PivotMethod::Woodie, kUp, 1.1960f, {{"p", "1.1955"}}},
    {"camarilla up",
     PivotMethod::Camarilla,
     kUp,
     {},
     {{"r1", "1.195917"}, {"r2", "1.196833"}, {"r3", "1.197750"}, {"r4", "1.200500"}}},
    {"fibonacci up",
     PivotMethod::Fibonacci,
     kUp,
     {},
     {{"r1", "1.198820"}, {"r2", "1.201180"}, {"r3", "1.205000"}}},
    {"demark settle above the open",
     PivotMethod::Demark,
     kUp,
     {},
     {{"p", "1.196250"}, {"r1", "1.202500"}, {"s1", "1.192500"}}},
    {"classic down",
     PivotMethod::Classic,
     kDown,
     {},
     {{"p", "0.656333"},
      {"r1", "0.661667"},
      {"s1", "0.647667"},
      {"r2", "0.670333"},
      {"s2", "0.642333"},
      {"r3", "0.675667"},
      {"s3", "0.633667"}}},
    {"woodie down",
     PivotMethod::Woodie,
     kDown,
     {},
     {{"p", "0.655500"}, {"r1", "0.660000"}, {"s1", "0.646000"}}},
    {"camarilla down",
     PivotMethod::Camarilla,
     kDown,
     {},
     {{"r1", "0.654283"}, {"r4", "0.660700"}, {"s1", "0.651717"}, {"s4", "0.645300"}}},
    {"fibonacci down",
     PivotMethod::Fibonacci,
     kDown,
     {},
     {{"r1", "0.661681"}, {"r2", "0.664985"}, {"s1", "0.650985"}, {"s2", "0.647681"}}},
    {"demark settle below the open",
     PivotMethod::Demark,
     kDown,
     {},
     {{"p", "0.655000"}, {"r1", "0.659000"}, {"s1", "0.645000"}}},
    {"demark settle at the open",
     PivotMethod::Demark,
     kFlat,
     {},
     {{"p", "0.659000"}, {"r1", "0.667000"}, {"s1", "0.653000"}}},
};

std::string to_decimals(float v, const char* like) {
  const std::string text = like;
  // "1.1950" has 6 characters with the point at index 1, so 6 - 1 - 1 = 4 decimals. The text must
  // hold a point.
  const int decimals = static_cast<int>(text.size() - text.find('.') - 1);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return buf;
}

TEST(PivotMethods, EveryWorkedExample) {
  for (const WorkedExample& ex : kExamples) {
    SCOPED_TRACE(ex.name);
    const Calculated<MethodLevels> got = method_levels(ex.method, ex.prices, ex.new_open);
    ASSERT_TRUE(got);
    for (const Expected& e : ex.levels) {
      const std::optional<std::size_t> i = level_named(e.level);
      ASSERT_TRUE(i);
      ASSERT_TRUE(got->has(*i)) << e.level;
      // Rounded text is compared because a price such as 1.1950 has no exact float; the
      // std::string on the left makes it a comparison of characters, not pointers.
      EXPECT_EQ(to_decimals(got->level[*i], e.value), e.value) << e.level;
    }
  }
}

TEST(PivotMethods, EachGivesItsOwnLevelsOnly) {
  const std::pair<PivotMethod, const char*> kGiven[] = {
      {PivotMethod::Sheet, "r4 r3 r2 r1 p s1 s2 s3 s4"},
      {PivotMethod::Classic, "r3 r2 r1 p s1 s2 s3"},
      {PivotMethod::Woodie, "r2 r1 p s1 s2"},
      {PivotMethod::Camarilla, "r4 r3 r2 r1 s1 s2 s3 s4"},
      {PivotMethod::Fibonacci, "r3 r2 r1 p s1 s2 s3"},
      {PivotMethod::Demark, "r1 p s1"},
  };
  for (const auto& [method, names] : kGiven) {
    const Calculated<MethodLevels> got = method_levels(method, kUp);
    ASSERT_TRUE(got);
    std::string listed;
    // Joined in index order, so the order of kLevelNames is checked along with the levels present.
    for (std::size_t i = 0; i < kLevelCount; ++i) {
      if (got->has(i)) listed += std::string(listed.empty() ? "" : " ") + kLevelNames[i];
    }
    EXPECT_EQ(listed, names) << method_name(method);
    EXPECT_EQ(method_named(method_name(method)), method);
  }
  // A name must match exactly, capitals included.
  EXPECT_FALSE(method_named("Classic"));
  EXPECT_FALSE(method_named("pivot"));
}

TEST(PivotMethods, SheetIsTheSupportAndResistanceSheet) {
  const Calculated<MethodLevels> got = method_levels(PivotMethod::Sheet, kDown);
  const Calculated<LevelSheet> sheet = compute_levels(kDown.high, kDown.low, kDown.close);
  ASSERT_TRUE(got && sheet);
  const float want[] = {sheet->r4, sheet->r3, sheet->r2, sheet->r1, sheet->p,
                        sheet->s1, sheet->s2, sheet->s3, sheet->s4};
  for (std::size_t i = 0; i < kLevelCount; ++i) EXPECT_EQ(got->level[i], want[i]) << i;
}

TEST(PivotMethods, LevelsBeyondTheFloatRangeFail) {
  // The high less the low is 6e38, past the largest float of about 3.4e38, so each method must
  // fail rather than return an infinite level.
  const PeriodPrices huge = {3e38f, 3e38f, -3e38f, 3e38f};
  for (PivotMethod m : kPivotMethods) {
    EXPECT_FALSE(method_levels(m, huge)) << method_name(m);
  }
}

TEST(PivotMethods, ReachedAndSettledBeyond) {
  const PeriodPrices period = {1.0f, 1.2f, 1.0f, 1.1f};
  const std::size_t r1 = *level_named("r1"), s1 = *level_named("s1"), p = kPivotIndex;
  struct Case {
    std::size_t level;
    float value;
    bool reached, beyond;
  };
  // The period runs from 1.0 to 1.2 and settles at 1.1. Beyond means above for r1 and below for
  // s1, so the settle is beyond 1.05 as a resistance and beyond 1.15 as a support.
  const Case kCases[] = {
      {r1, 1.2f, true, false},                             // the high equal to it counts
      {r1, 1.25f, false, false},                           // above the range
      {r1, 1.05f, true, true},                             // settled above it
      {r1, 1.1f, true, false},                             // settled on it, not beyond
      {s1, 1.0f, true, false},                             // the low equal to it counts
      {s1, 0.9f, false, false},  {s1, 1.15f, true, true},  // settled below it
      {p, 1.1f, true, false},    {p, 1.3f, false, false},
  };
  for (const Case& c : kCases) {
    const LevelOutcome o = level_outcome(c.level, c.value, period);
    EXPECT_EQ(o.reached, c.reached) << kLevelNames[c.level] << " " << c.value;
    EXPECT_EQ(o.settled_beyond, c.beyond) << kLevelNames[c.level] << " " << c.value;
  }
}

}  // namespace
}  // namespace qv

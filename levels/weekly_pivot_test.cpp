// The weekly pivot and its screen.
#include "levels/weekly_pivot.h"

#include <gtest/gtest.h>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "levels/weekly_screen.h"

namespace qv {
namespace {

// Compares the pivot with an exact float first, then types the three prices at the screen, which
// is left waiting for its closing key.
TEST(WeeklyPivot, MiddleOfHighLowClose) { EXPECT_EQ(weekly_pivot(0.66f, 0.64f, 0.65f), 0.65f); }

TEST(WeeklyPivot, Screen) {
  Headless h(".66\r.64\r.65\r");
  EXPECT_FALSE(h.run([&] { run_weekly_pivot(h.console()); }));
  test::expect_golden_screen(h, "weekly_pivot");
}

}  // namespace
}  // namespace qv

// The level arithmetic: the worked sheets, the order of the steps, the
// closed forms and the cash conversion.
#include "levels/pivot_levels.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "console/records/number_format.h"

namespace qv {
namespace {

// Checks the level and cash arithmetic at three degrees of strictness: as printed text with four
// decimals, as exact floats, and against formulas in double precision within a tolerance. The
// sheet's named fields are first put into an array from r4 down to s4, so that expected values can
// be listed in sheet order and compared in one step. Further tests cover flat, inverted and
// overflowing days, and cash values that have no result.
std::array<float, 9> in_order(const LevelSheet& s) {
  return {s.r4, s.r3, s.r2, s.r1, s.p, s.s1, s.s2, s.s3, s.s4};
}

std::array<std::string, 9> masked(const LevelSheet& s) {
  std::array<std::string, 9> out;
  const std::array<float, 9> v = in_order(s);
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = format_masked("#.####", v[i]);
  return out;
}

// The expected figures are text, listed from r4 down to s4, so they check what a reader of the
// sheet would see and not the last bits.
struct WorkedSheet {
  const char* name;
  float high, low, close, forward;
  CashForm form;
  std::array<std::string, 9> futures, cash;
};

// For D MARK the pivot is (0.66 + 0.65 + 0.655) / 3 = 0.6550, r1 is 2 x 0.6550 - 0.65 = 0.6600,
// and its cash value is 1 / (0.6600 - 0.0020) = 1.5198.
const WorkedSheet kWorked[] = {
    {"D MARK",
     0.66f,
     0.65f,
     0.655f,
     20,
     CashForm::Reciprocal,
     {"0.6750", "0.6700", "0.6650", "0.6600", "0.6550", "0.6500", "0.6450", "0.6400", "0.6350"},
     {"1.4859", "1.4970", "1.5083", "1.5198", "1.5314", "1.5432", "1.5552", "1.5674", "1.5798"}},
    {"STERLING",
     1.86f,
     1.84f,
     1.85f,
     -15,
     CashForm::Additive,
     {"1.8900", "1.8800", "1.8700", "1.8600", "1.8500", "1.8400", "1.8300", "1.8200", "1.8100"},
     {"1.8885", "1.8785", "1.8685", "1.8585", "1.8485", "1.8385", "1.8285", "1.8185", "1.8085"}},
};

TEST(PivotLevels, WorkedSheetsPrintAsGiven) {
  for (const WorkedSheet& w : kWorked) {
    SCOPED_TRACE(w.name);
    const LevelSheet futures = *compute_levels(w.high, w.low, w.close);
    EXPECT_EQ(masked(futures), w.futures);
    const Calculated<LevelSheet> cash = cash_levels(futures, forward_adjustment(w.forward), w.form);
    ASSERT_TRUE(cash);
    EXPECT_EQ(masked(*cash), w.cash);
  }
}

// Every step stored in single precision in the sheet's own order. The
// expected bits were worked out step by step in single precision apart from
// this code; for these days the closed forms carried in higher
// precision, or the closed forms in single precision, land on other floats
// for several levels.
struct ExactDay {
  float high, low, close;
  std::array<float, 9> levels;
};

// Hexadecimal literals give the bits directly, with no decimal rounding in between;
// 0x1.4f5c28p-1f, for instance, is the pivot of about 0.655.
const ExactDay kExact[] = {
    {0.66f,
     0.65f,
     0.655f,
     {0x1.59999cp-1f, 0x1.570a4p-1f, 0x1.547ae4p-1f, 0x1.51eb84p-1f, 0x1.4f5c28p-1f, 0x1.4ccccap-1f,
      0x1.4a3d6ep-1f, 0x1.47ae1p-1f, 0x1.451eb2p-1f}},
    {1.9108f,
     1.888f,
     1.9022f,
     {0x1.f2a308p+0f, 0x1.ef7acp+0f, 0x1.ec5278p+0f, 0x1.e9a488p+0f, 0x1.e67c4p+0f, 0x1.e3ce5p+0f,
      0x1.e0a608p+0f, 0x1.ddf818p+0f, 0x1.db4a28p+0f}},
    {1.9051f,
     1.8974f,
     1.899f,
     {0x1.ea161ap+0f, 0x1.e94af2p+0f, 0x1.e87fcap+0f, 0x1.e75252p+0f, 0x1.e6872ap+0f,
      0x1.e559b2p+0f, 0x1.e48e8ap+0f, 0x1.e36112p+0f, 0x1.e2339ap+0f}},
    {1.9234f,
     1.8938f,
     1.8952f,
     {0x1.f45394p+0f, 0x1.f1ae5ep+0f, 0x1.ef0928p+0f, 0x1.ea1a80p+0f, 0x1.e7754ap+0f,
      0x1.e286a2p+0f, 0x1.dfe16ep+0f, 0x1.daf2c6p+0f, 0x1.d6041ep+0f}},
};

// The arrays are compared for exact equality. Regrouping the sums in compute_levels, or keeping a
// step in double, can fail here even when the printed sheets stay the same.
TEST(PivotLevels, StepsRoundedToSinglePrecisionInOrder) {
  for (const ExactDay& d : kExact) {
    SCOPED_TRACE(d.high);
    EXPECT_EQ(in_order(*compute_levels(d.high, d.low, d.close)), d.levels);
  }
}

// Each level is written out in terms of the pivot, high and low; r4, for example, is (r1 - p) x 2
// + r2 = 3p + h - 3l, which gives 1.965 + 0.66 - 1.95 = 0.675 for the first day. The days include
// one with the high below the low, a flat one and one of zeros.
TEST(PivotLevels, MatchClosedForms) {
  const float days[][3] = {{0.66f, 0.65f, 0.655f},      {1.86f, 1.84f, 1.85f},
                           {0.7421f, 0.7305f, 0.7399f}, {65.0f, 66.0f, 65.5f},
                           {1.0f, 1.0f, 1.0f},          {0.0f, 0.0f, 0.0f}};
  for (const auto& day : days) {
    const double h = day[0], l = day[1], c = day[2];
    const double p = (h + l + c) / 3;
    const std::array<double, 9> closed = {
        3 * p + h - 3 * l, 2 * p + h - 2 * l, p + h - l,         2 * p - l,        p,
        2 * p - h,         p + l - h,         2 * p + l - 2 * h, 3 * p + l - 3 * h};
    const std::array<float, 9> got = in_order(*compute_levels(day[0], day[1], day[2]));
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The tolerance is absolute up to 1 and relative above it: 0.00001 for a level of 0.66, but
      // about 0.00065 for one of 65.
      EXPECT_NEAR(got[i], closed[i], 1e-5 * std::max(1.0, std::fabs(closed[i])))
          << "level " << i << " of " << h << " " << l << " " << c;
    }
  }
}

// With high, low and close equal the ranges vanish and all nine levels meet at the close. The
// comparison is on printed text because (c + c + c) / 3 in single precision need not return
// exactly c.
TEST(PivotLevels, FlatDayPutsEveryLevelOnTheClose) {
  for (float c : {0.6543f, 1.8025f, 1.0f}) {
    const LevelSheet s = *compute_levels(c, c, c);
    const std::array<std::string, 9> figures = masked(s);
    for (const std::string& f : figures) EXPECT_EQ(f, format_masked("#.####", c));
    const Calculated<LevelSheet> cash = cash_levels(s, 0, CashForm::Reciprocal);
    ASSERT_TRUE(cash);
    for (const std::string& f : masked(*cash)) EXPECT_EQ(f, format_masked("#.####", 1 / c));
  }
  const Calculated<LevelSheet> one = cash_levels(*compute_levels(1, 1, 1), 0, CashForm::Reciprocal);
  ASSERT_TRUE(one);
  for (const std::string& f : masked(*one)) EXPECT_EQ(f, "1.0000");
}

// An inverted day is computed and not refused. The pivot does not depend on which price is called
// the high, but the range changes sign, so resistance and support trade places: r1 = 1.31 - 0.66 =
// 0.65 and s1 = 1.31 - 0.65 = 0.66.
TEST(PivotLevels, HighBelowLowTurnsTheSheetOver) {
  const LevelSheet s = *compute_levels(0.65f, 0.66f, 0.655f);
  EXPECT_EQ(masked(s), (std::array<std::string, 9>{"0.6350", "0.6400", "0.6450", "0.6500", "0.6550",
                                                   "0.6600", "0.6650", "0.6700", "0.6750"}));
  EXPECT_LT(s.r1, s.s1);
}

TEST(CashConversion, ForwardInPoints) {
  EXPECT_EQ(forward_adjustment(20), 20 * 0.0001f);
  EXPECT_EQ(forward_adjustment(-15), -15 * 0.0001f);
  EXPECT_EQ(forward_adjustment(0), 0.0f);
}

// An empty cash value means that a failure is expected, whichever kind it is.
struct CashCase {
  float level, forward;
  CashForm form;
  std::optional<float> cash;
};

// The forward of 10000 points is an adjustment of 1.0 and meets the level of 1.0 exactly. The
// reciprocal of 1e-39 would be 1e39, and the largest float plus 1e34 is out of range as well.
TEST(CashConversion, ReciprocalAdditiveAndZeroDivisor) {
  const float f20 = 20 * 0.0001f;
  const CashCase cases[] = {
      {0.655f, 20, CashForm::Reciprocal, 1.0f / (0.655f - f20)},
      {0.655f, 0, CashForm::Reciprocal, 1.0f / 0.655f},
      {1.85f, -15, CashForm::Additive, 1.85f + -15 * 0.0001f},
      {1.85f, 0, CashForm::Additive, 1.85f},
      {0.0f, 0, CashForm::Additive, 0.0f},
      // A level equal to the forward adjustment has no reciprocal.
      {0.0f, 0, CashForm::Reciprocal, std::nullopt},
      {1.0f, 10000, CashForm::Reciprocal, std::nullopt},
      {20 * 0.0001f, 20, CashForm::Reciprocal, std::nullopt},
      // A divisor so small that its reciprocal overflows is no figure either.
      {1e-39f, 0, CashForm::Reciprocal, std::nullopt},
      {FLT_MAX, 1e38f, CashForm::Additive, std::nullopt},
  };
  for (const CashCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.forward);
    const Calculated<float> cash = cash_value(c.level, forward_adjustment(c.forward), c.form);
    // Turns the result into an optional so that values and failures go through one comparison; the
    // values must match bit for bit.
    EXPECT_EQ(cash ? std::optional<float>(*cash) : std::nullopt, c.cash);
  }
}

// One bad level is enough to refuse the whole cash sheet, even though the four resistance levels
// ahead of the pivot convert without trouble.
TEST(CashConversion, SheetHasNoCashWhenAnyLevelEqualsTheAdjustment) {
  // P is 0.5 exactly; 5000 points make an adjustment of 0.5.
  const LevelSheet s = *compute_levels(0.6f, 0.4f, 0.5f);
  // Both figures must be exactly 0.5; a difference in the last bit would leave a tiny divisor
  // instead of zero and test something else.
  ASSERT_EQ(s.p, 0.5f);
  ASSERT_EQ(forward_adjustment(5000), 0.5f);
  EXPECT_FALSE(cash_levels(s, forward_adjustment(5000), CashForm::Reciprocal));
  EXPECT_TRUE(cash_levels(s, forward_adjustment(5000), CashForm::Additive));
}

// The sum of the prices stays in range here, because 3e38 and -3e38 cancel and the pivot is 1e38.
// The overflow comes one step later, at r1 = 2e38 + 3e38, so checking the pivot alone would miss
// it.
TEST(PivotLevels, OverflowIsNotFinite) {
  EXPECT_TRUE(compute_levels(0.66f, 0.65f, 0.655f));
  const Calculated<LevelSheet> overflow = compute_levels(3e38f, -3e38f, 3e38f);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.failure(), ArithmeticFailure::Overflow);
}

}  // namespace
}  // namespace qv

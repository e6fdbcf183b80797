// The Fibonacci arithmetic: the worked sheets, forward 0, the long-term
// moves up, down and flat, and the figures that cannot be computed. The
// expected figures were worked out step by step in single precision apart
// from this code.
#include "levels/fibonacci.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/records/number_format.h"

namespace qv {
namespace {

// "futures      cash" through "#.####", six blanks between, as the sheet shows it.
std::string shown(FibLevel level) {
  return format_masked("#.####", level.futures) + "      " + format_masked("#.####", level.cash);
}

// Flattens the sheet into one list in printed order, so that a comparison covers the row count as
// well as the text. With seven levels on each side the settlement is row 7, counting from 0,
// between the narrowest resistance and the narrowest support.
std::vector<std::string> shown_daily(const DailyFib& sheet) {
  std::vector<std::string> rows;
  for (FibLevel l : sheet.resistance) rows.push_back(shown(l));
  rows.push_back(shown(sheet.settlement));
  for (FibLevel l : sheet.support) rows.push_back(shown(l));
  return rows;
}

// The forward is in points of 0.0001, so 20 stands for 0.0020 and -15 for -0.0015.
struct DailyCase {
  const char* name;
  float close, forward;
  CashForm form;
  std::vector<std::string> rows;  // seven resistance, the settlement, seven support
};

// The settlement row is the easiest to check by hand: 1 / (0.6550 - 0.0020) = 1.5314 in the
// reciprocal form, and 1.8500 - 0.0015 = 1.8485 in the additive form. The two divisor order cases
// exist for rounding alone, because (C x k) + (C - F) and the level less F are equal in exact
// arithmetic. In the 0.01 case the fourth row has 0.5043 x 1.01 - 0.0012 = 0.508143, whose
// reciprocal lies almost exactly on 1.96795, so the last bit of the divisor decides which way the
// fourth decimal goes.
const DailyCase kDaily[] = {
    {"D MARK worked",
     0.655f,
     20,
     CashForm::Reciprocal,
     {"0.6827      1.4690", "0.6721      1.4922", "0.6656      1.5069", "0.6615      1.5162",
      "0.6590      1.5220", "0.6575      1.5255", "0.6565      1.5278", "0.6550      1.5314",
      "0.6535      1.5350", "0.6525      1.5373", "0.6510      1.5409", "0.6484      1.5469",
      "0.6444      1.5567", "0.6379      1.5727", "0.6273      1.5993"}},
    // Every cash value the level minus 0.0015.
    {"STERLING worked",
     1.85f,
     -15,
     CashForm::Additive,
     {"1.9284      1.9269", "1.8984      1.8969", "1.8799      1.8784", "1.8685      1.8670",
      "1.8614      1.8599", "1.8571      1.8556", "1.8544      1.8529", "1.8500      1.8485",
      "1.8456      1.8441", "1.8429      1.8414", "1.8386      1.8371", "1.8315      1.8300",
      "1.8201      1.8186", "1.8016      1.8001", "1.7716      1.7701"}},
    {"forward 0 reciprocal",
     0.655f,
     0,
     CashForm::Reciprocal,
     {"0.6827      1.4647", "0.6721      1.4878", "0.6656      1.5024", "0.6615      1.5116",
      "0.6590      1.5173", "0.6575      1.5209", "0.6565      1.5231", "0.6550      1.5267",
      "0.6535      1.5303", "0.6525      1.5326", "0.6510      1.5362", "0.6484      1.5421",
      "0.6444      1.5518", "0.6379      1.5678", "0.6273      1.5942"}},
    {"forward 0 additive",
     0.7432f,
     0,
     CashForm::Additive,
     {"0.7747      0.7747", "0.7627      0.7627", "0.7552      0.7552", "0.7506      0.7506",
      "0.7478      0.7478", "0.7460      0.7460", "0.7450      0.7450", "0.7432      0.7432",
      "0.7414      0.7414", "0.7404      0.7404", "0.7386      0.7386", "0.7358      0.7358",
      "0.7312      0.7312", "0.7237      0.7237", "0.7117      0.7117"}},
    // The resistance divisor is (C x k) + (C - F), not the level less F: the
    // first line would show 0.6962.
    {"resistance divisor order",
     1.378f,
     -1,
     CashForm::Reciprocal,
     {"1.4364      0.6961", "1.4141      0.7071", "1.4003      0.7141", "1.3918      0.7185",
      "1.3865      0.7212", "1.3833      0.7229", "1.3813      0.7239", "1.3780      0.7256",
      "1.3747      0.7274", "1.3727      0.7284", "1.3695      0.7301", "1.3642      0.7330",
      "1.3557      0.7376", "1.3419      0.7451", "1.3196      0.7577"}},
    {"resistance divisor order, ratio 0.01",
     0.5043f,
     12,
     CashForm::Reciprocal,
     {"0.5257      1.9067", "0.5175      1.9368", "0.5125      1.9560", "0.5093      1.9680",
      "0.5074      1.9754", "0.5062      1.9801", "0.5055      1.9830", "0.5043      1.9877",
      "0.5031      1.9924", "0.5024      1.9953", "0.5012      2.0001", "0.4993      2.0078",
      "0.4961      2.0204", "0.4911      2.0412", "0.4829      2.0758"}},
};

TEST(DailyFibonacci, SheetsAsPrinted) {
  for (const DailyCase& c : kDaily) {
    SCOPED_TRACE(c.name);
    const FibCalculated<DailyFib> sheet = daily_fibonacci(c.close, c.forward, c.form);
    // A failed ASSERT leaves the whole test, so the dereference below is not reached without a
    // sheet; the remaining cases are then not run.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shown_daily(*sheet), c.rows);
  }
}

// Compares floats for exact equality, which the four printed decimals cannot do. The products and
// sums here are written in single precision in the order the levels must follow, so a rearranged
// formula that prints the same rows can still fail.
TEST(DailyFibonacci, LevelsAreTheSettlementTimesEachRatio) {
  const FibCalculated<DailyFib> sheet = daily_fibonacci(0.655f, 20, CashForm::Additive);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->settlement.futures, 0.655f);
  // Widest resistance first, narrowest support first.
  EXPECT_EQ(sheet->resistance[0].futures, 0.655f * 0.04236f + 0.655f);
  EXPECT_EQ(sheet->support[0].futures, 0.655f - 0.655f * 0.00236f);
  // The last support is the widest: 0.655 x 0.04236 is about 0.0277, which leaves 0.6273, the
  // bottom row of the worked D MARK sheet.
  EXPECT_EQ(sheet->support[6].futures, 0.655f - 0.655f * 0.04236f);
}

// Inputs for which a failure is expected in place of a sheet, with the reason that must be
// reported.
struct NoSheet {
  const char* name;
  float close, forward;
  CashForm form;
  FibFailure why;
};

// The sizes are chosen around the largest float, about 3.40282e38. A close of 3.3e38 passes it at
// the widest resistance, 3.3e38 x 1.04236 = 3.44e38, and is reported as a level failure in either
// cash form. A close of 3.2645e38 keeps that level just inside at about 3.40278e38, and only
// adding the forward of 3.4e34 takes the cash value over. The first case writes the close as a
// product, so that it rounds like the adjustment and C - F is exactly zero.
const NoSheet kNoDaily[] = {
    {"settlement equal to the forward adjustment", 20 * 0.0001f, 20, CashForm::Reciprocal,
     FibFailure::DivisionByZero},
    {"no settlement at all", 0, 0, CashForm::Reciprocal, FibFailure::DivisionByZero},
    {"levels beyond single precision", 3.3e38f, 0, CashForm::Additive, FibFailure::LevelsTooLarge},
    {"levels beyond single precision, reciprocal cash", 3.3e38f, 0, CashForm::Reciprocal,
     FibFailure::LevelsTooLarge},
    {"cash beyond single precision", 3.2645e38f, 3.4e38f, CashForm::Additive,
     FibFailure::CashTooLarge},
    // 1 / (C - F) for a settlement too close to 0 to divide by.
    {"reciprocal cash beyond single precision", 1e-39f, 0, CashForm::Reciprocal,
     FibFailure::CashTooLarge},
};

TEST(DailyFibonacci, NoSheetWhenAFigureCannotBeComputed) {
  for (const NoSheet& c : kNoDaily) {
    SCOPED_TRACE(c.name);
    const FibCalculated<DailyFib> sheet = daily_fibonacci(c.close, c.forward, c.form);
    ASSERT_FALSE(sheet);
    EXPECT_EQ(sheet.failure(), c.why);
  }
  // Zero itself is fine where nothing is divided.
  EXPECT_TRUE(daily_fibonacci(0, 0, CashForm::Additive));
}

// A and B are the two points of the move; the rows start near B and run towards A and beyond it.
struct LongTermCase {
  const char* name;
  float a, b, forward;
  CashForm form;
  std::vector<std::string> rows;
};

// The levels lie at about 0.1, 0.162, 0.262, 0.424, 0.685 and 1.109 of A - B from B, so the last
// passes A. With F' = (forward - 1) x 0.0001 the reciprocal cash value is 1 / (L - F') + F': for
// the first D MARK row 1 / (0.6100 - 0.0019) + 0.0019 = 1.6464. In the negative case the mask has
// one place before the point: -.1853 drops its zero to make room for the sign, while 13.1583 and
// -5.3846 do not fit and get a leading %.
const LongTermCase kLongTerm[] = {
    {"D MARK worked",
     0.7f,
     0.6f,
     20,
     CashForm::Reciprocal,
     {"0.6100      1.6464", "0.6162      1.6298", "0.6262      1.6037", "0.6424      1.5633",
      "0.6685      1.5020", "0.7109      1.4124"}},
    {"STERLING worked",
     1.9f,
     1.8f,
     -15,
     CashForm::Additive,
     {"1.8100      1.8085", "1.8162      1.8147", "1.8262      1.8247", "1.8424      1.8409",
      "1.8685      1.8670", "1.9109      1.9094"}},
    // F' is -0.0001: 1 / (L + 0.0001) - 0.0001.
    {"forward 0",
     0.7f,
     0.6f,
     0,
     CashForm::Reciprocal,
     {"0.6100      1.6390", "0.6162      1.6225", "0.6262      1.5966", "0.6424      1.5564",
      "0.6685      1.4955", "0.7109      1.4064"}},
    {"A equal to B",
     0.65f,
     0.65f,
     20,
     CashForm::Reciprocal,
     {"0.6500      1.5449", "0.6500      1.5449", "0.6500      1.5449", "0.6500      1.5449",
      "0.6500      1.5449", "0.6500      1.5449"}},
    // From B downward; the last one lies below A.
    {"A below B",
     0.6f,
     0.7f,
     20,
     CashForm::Reciprocal,
     {"0.6900      1.4552", "0.6838      1.4683", "0.6738      1.4902", "0.6576      1.5269",
      "0.6315      1.5903", "0.5891      1.7048"}},
    {"a point of exactly 3",
     3,
     2.5f,
     -10,
     CashForm::Additive,
     {"2.5500      2.5490", "2.5809      2.5799", "2.6309      2.6299", "2.7118      2.7108",
      "2.8426      2.8416", "3.0544      3.0534"}},
    // The additive cash value is (L + 0.0001) + F', which is not always L + F:
    // the first line would show 1.7481.
    {"additive through 0.0001 and F'",
     1.5054f,
     1.7729f,
     18,
     CashForm::Additive,
     {"1.7462      1.7480", "1.7296      1.7314", "1.7029      1.7047", "1.6596      1.6614",
      "1.5896      1.5914", "1.4763      1.4781"}},
    {"a negative point",
     -0.5f,
     0.5f,
     5,
     CashForm::Reciprocal,
     {"0.4000      2.5029", "0.3382      2.9607", "0.2382      4.2056", "0.0764      %13.1583",
      "-.1853      %-5.3846", "-.6088      %-1.6411"}},
};

TEST(LongTermFibonacci, SheetsAsPrinted) {
  for (const LongTermCase& c : kLongTerm) {
    SCOPED_TRACE(c.name);
    const FibCalculated<LongTermFib> sheet = long_term_fibonacci(c.a, c.b, c.forward, c.form);
    ASSERT_TRUE(sheet);
    std::vector<std::string> rows;
    for (FibLevel l : *sheet) rows.push_back(shown(l));
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(LongTermFibonacci, NoSheetWhenAFigureCannotBeComputed) {
  // Both points on F' = (20 - 1) x 0.0001: every divisor is zero.
  const float f_prime = 19 * 0.0001f;
  // With A equal to B the move is zero, so each level stays on F' itself and L - F' is zero from
  // the first line on.
  const FibCalculated<LongTermFib> on_f_prime =
      long_term_fibonacci(f_prime, f_prime, 20, CashForm::Reciprocal);
  ASSERT_FALSE(on_f_prime);
  EXPECT_EQ(on_f_prime.failure(), FibFailure::DivisionByZero);
  // The same points give a sheet in the additive form, which divides by nothing.
  EXPECT_TRUE(long_term_fibonacci(f_prime, f_prime, 20, CashForm::Additive));
  // Each point fits in a float, but A - B is -6e38 and does not.
  const FibCalculated<LongTermFib> huge = long_term_fibonacci(-3e38f, 3e38f, 0, CashForm::Additive);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.failure(), FibFailure::LevelsTooLarge);
  // Levels within range whose cash values are not.
  const FibCalculated<LongTermFib> cash =
      long_term_fibonacci(3.4025e38f, 3.4025e38f, 3.4e38f, CashForm::Additive);
  // F' is about 3.4e34 here, and 3.4025e38 + 3.4e34 = 3.40284e38, just past the largest float;
  // equal points keep the levels themselves at 3.4025e38.
  ASSERT_FALSE(cash);
  EXPECT_EQ(cash.failure(), FibFailure::CashTooLarge);
}

}  // namespace
}  // namespace qv

// Tests of the number forms and of the typed-number parser: the printed forms
// of prices, volumes and dates, the print masks of the result screens, and
// the lines a trader may type where a number is asked for.
#include "console/records/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

struct FormCase {
  float value;
  const char* expected;
};

TEST(StandardFormat, PrintsSevenSignificantDigitsFramedByBlankOrSign) {
  const float third = 1.0f / 3.0f;
  static const FormCase cases[] = {
      {900615.0f, " 900615 "},
      {0.5512f, " .5512 "},
      {1.8025f, " 1.8025 "},
      {-0.0015f, "-.0015 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {45000.0f, " 45000 "},
      {third, " .3333333 "},
      {12.3e6f, " 1.23E+07 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {100.0f, " 100 "},
      {65.43f, " 65.43 "},
      {0.1f, " .1 "},
      {9999999.0f, " 9999999 "},  // seven digits before the point still fixed
      {10000000.0f, " 1E+07 "},   // eight are not
      {12345678.0f, " 1.234568E+07 "},
      {16777215.0f, " 1.677722E+07 "},
      {1e-7f, " .0000001 "},  // seven digits after the point still fixed
      {1e-8f, " 1E-08 "},     // eight are not
      {1.234567e-7f, " 1.234567E-07 "},
      {1.5e-5f, " .000015 "},
      {-2.5e-9f, "-2.5E-09 "},
      {99999.99609375f, " 100000 "},  // rounding carries into a new digit
      {1e10f, " 1E+10 "},
      {FLT_MAX, " 3.402823E+38 "},
      {-FLT_MAX, "-3.402823E+38 "},
      {FLT_TRUE_MIN, " 1.401298E-45 "},
      {1048576.5f, " 1048577 "},  // an exact half rounds away from zero
      {-1048576.5f, "-1048577 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_standard(c.value), c.expected) << "value " << c.value;
  }
}

TEST(StandardFormat, UnprintableValuesGiveShortMarks) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(format_standard(inf), " %INF ");
  EXPECT_EQ(format_standard(-inf), " %-INF ");
  EXPECT_EQ(format_standard(std::nanf("")), " %NAN ");
  EXPECT_EQ(format_file(-inf), "%-INF");
}

TEST(FileFormat, DropsTheFramingBlanksButKeepsTheSign) {
  static const FormCase cases[] = {
      {0.5512f, ".5512"}, {-0.0015f, "-.0015"}, {0.5f, ".5"},      {900615.0f, "900615"},
      {0.0f, "0"},        {12345.0f, "12345"},  {-250.0f, "-250"}, {12.3e6f, "1.23E+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_file(c.value), c.expected) << "value " << c.value;
  }
}

// A day's record as the entry screen stores it: each figure written in file
// form must read back as the very same float.
TEST(FileFormat, RecordFiguresReadBackUnchanged) {
  static const float figures[] = {900615.0f, 0.5512f,  0.553f, 0.5501f,  0.552f,
                                  12345.0f,  67890.0f, 65.43f, -0.0015f, 1.8025f,
                                  0.007123f, 141.25f,  1e-8f,  123456.0f};
  for (float v : figures) {
    const auto back = parse_file_number(format_file(v));
    ASSERT_TRUE(back.has_value()) << format_file(v);
    EXPECT_EQ(*back, v) << format_file(v);
  }
}

struct MaskCase {
  const char* mask;
  float value;
  const char* expected;
};

TEST(MaskedFormat, FieldsOfTheResultScreens) {
  static const MaskCase cases[] = {
      {"#.####", 0.5512f, "0.5512"},
      {"#.####", 1.80254f, "1.8025"},
      {"#.####", 12.5f, "%12.5000"},
      {"#.####", -0.25f, "-.2500"},
      {"#.####", 9.99996f, "%10.0000"},
      {".####", 0.5512f, ".5512"},
      {".####", 1.8025f, "%1.8025"},
      {"###.##", 45.678f, " 45.68"},
      {"###.##", 0.5f, "  0.50"},
      {"##.##", 45.678f, "45.68"},
      {"##.##", 7.5f, " 7.50"},
      {".##", 0.05f, ".05"},
      {".##", 0.5f, ".50"},
      {".##", 1.0f, "%1.00"},
      {".##", 0.996f, "%1.00"},
      {"######", 45000.0f, " 45000"},
      {"######", 1234.4f, "  1234"},
      {"#######.##", 1234.5f, "   1234.50"},
      {"$#######.#", 1234.56f, "$   1234.6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_masked(c.mask, c.value), c.expected)
        << "mask \"" << c.mask << "\" value " << c.value;
  }
}

TEST(MaskedFormat, SignRoundingAndOverflow) {
  static const MaskCase cases[] = {
      {"##.##", -0.25f, "-0.25"},  // room for the "-" and the "0"
      {"###.##", -45.678f, "-45.68"},
      {"##.##", -45.678f, "%-45.68"},  // the "-" needs a position of its own
      {"#.####", -1.5f, "%-1.5000"},
      {".####", -0.25f, "%-.2500"},  // no position at all for the "-"
      {".####", 0.25f, ".2500"},
      {"#.##", -0.001f, "0.00"},  // a rounded zero has no "-"
      {"######", -0.3f, "     0"},
      {"######", -0.6f, "    -1"},
      {"######", 0.0f, "     0"},
      {".##", 0.125f, ".13"},  // an exact half rounds away from zero
      {".##", -0.125f, "%-.13"},
      {"#", 9.5f, "%10"},
      {"#.####", 3.0e10f, "%30000001024.0000"},  // every integer digit printed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_masked(c.mask, c.value), c.expected)
        << "mask \"" << c.mask << "\" value " << c.value;
  }
}

TEST(MaskedFormat, LabelsAndLiteralTextAroundTheField) {
  static const MaskCase cases[] = {
      {"OPEN........>#.####", 0.5512f, "OPEN........>0.5512"},
      {"       Longs  Average---------->#######.##", 1234.5f,
       "       Longs  Average---------->   1234.50"},
      {"       P and S --------------->$#######.#", 1625.0f,
       "       P and S --------------->$   1625.0"},
      {"       P and S --------------->$#######.#", -250.0f,
       "       P and S --------------->$   -250.0"},
      {"#.## PTS", 1.5f, "1.50 PTS"},
      {"##. ", 12.6f, "13. "},     // a point with no "#" after it is text
      {"TOTAL", 0.5f, "TOTAL.5"},  // no field: the value follows the text
      {"", -0.0015f, "-.0015"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_masked(c.mask, c.value), c.expected)
        << "mask \"" << c.mask << "\" value " << c.value;
  }
}

// The last dot of a dotted label runs into the digit positions: it opens a
// field of three decimals, the label loses that dot, and the second point
// ends the field so the rest of the mask is never printed.
TEST(MaskedFormat, LabelDotsRunningIntoTheDigitsOpenTheField) {
  static const MaskCase cases[] = {
      {"VALUE.......###.##", 0.4567f, "VALUE.......457"},  // six dots, then .457
      {"VALUE.......###.##", 12.345f, "VALUE......%12.345"},
      {"##.##.##", 1.5f, " 1.50"},
      {"#.## OR #.##", 1.5f, "1.50 OR "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_masked(c.mask, c.value), c.expected)
        << "mask \"" << c.mask << "\" value " << c.value;
  }
}

TEST(MaskedFormat, UnprintableValuesGiveShortMarks) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(format_masked("OPEN>#.####<", inf), "OPEN>%INF<");
  EXPECT_EQ(format_masked("#.####", -inf), "%-INF");
  EXPECT_EQ(format_masked("#.####", std::nanf("")), "%NAN");
}

struct ParseCase {
  const char* line;
  float value;
};

TEST(ParseTypedNumber, AcceptsSignedDecimalsWithOptionalExponent) {
  static const ParseCase cases[] = {
      {"", 0.0f},
      {"   ", 0.0f},
      {" \t", 0.0f},
      {"1.5", 1.5f},
      {"-3", -3.0f},
      {"+2", 2.0f},
      {"  65.43\t ", 65.43f},
      {".5512", 0.5512f},
      {"-.0015", -0.0015f},
      {"+.5", 0.5f},
      {"5.", 5.0f},
      {"007", 7.0f},
      {"900615", 900615.0f},
      {"1E3", 1000.0f},
      {"1e-3", 0.001f},
      {"1.5E+2", 150.0f},
      {"2.e1", 20.0f},
      {"0e99999", 0.0f},
      {"1e-50", 0.0f},  // too small for a float: zero
      {"-1e-9999999999", 0.0f},
      {"3.4028234e38", FLT_MAX},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // ties to even, as the float is stored
      // Just above the half-way point between 1 and the next float: a double
      // in between would round twice and give 1.
      {"1.00000005960464477539062500001", 1.00000012f},
  };
  for (const auto& c : cases) {
    const auto v = parse_typed_number(c.line);
    ASSERT_TRUE(v.has_value()) << "line \"" << c.line << "\"";
    EXPECT_EQ(*v, c.value) << "line \"" << c.line << "\"";
  }
}

TEST(ParseTypedNumber, ZeroComesBackWithoutSign) {
  for (const char* line : {"-0", "-0.000", "-1e-60"}) {
    const auto v = parse_typed_number(line);
    ASSERT_TRUE(v.has_value()) << line;
    EXPECT_FALSE(std::signbit(*v)) << line;
  }
}

TEST(ParseTypedNumber, RefusesAnythingButOneNumber) {
  static const char* const lines[] = {
      "1,2",
      "abc",
      "1.2.3",
      "--1",
      "+-1",
      "1e",
      "1e+",
      "e5",
      ".e5",
      ".",
      "-",
      "+",
      "1 2",
      "- 5",
      "1D3",
      "1d3",
      "0x10",
      "inf",
      "-inf",
      "nan",
      "1e5.5",
      "12a",
      "$12",
      "1.5\r",
      "\"1\"",
      "1e39",
      "-1e39",
      "3.5e38",
      "1e99999999999999999999",
  };
  for (const char* line : lines) {
    EXPECT_FALSE(parse_typed_number(line).has_value()) << "line \"" << line << "\"";
  }
}

TEST(ParseTypedNumber, TakesAFullLengthLine) {
  std::string zeros_then_one = "0." + std::string(200, '0') + "1E200";
  EXPECT_EQ(parse_typed_number(zeros_then_one), 0.1f);
  std::string long_price = "  65." + std::string(240, '4') + "  ";
  ASSERT_EQ(long_price.size(), 247u);
  EXPECT_EQ(parse_typed_number(long_price), 65.444444f);
  EXPECT_FALSE(parse_typed_number(std::string(254, '1') + "x").has_value());
}

TEST(ParseFileNumber, ReadsFileFormTokens) {
  static const ParseCase cases[] = {
      {"", 0.0f},
      {".5512", 0.5512f},
      {"-.0015", -0.0015f},
      {"900615", 900615.0f},
      {"1.23E+07", 12.3e6f},
  };
  for (const auto& c : cases) {
    const auto v = parse_file_number(c.line);
    ASSERT_TRUE(v.has_value()) << "token \"" << c.line << "\"";
    EXPECT_EQ(*v, c.value) << "token \"" << c.line << "\"";
  }
  for (const char* bad : {"DM", "1,2", "\"5\"", "1.2.3"}) {
    EXPECT_FALSE(parse_file_number(bad).has_value()) << "token \"" << bad << "\"";
  }
}

// The file form through <charconv>'s short digits must be the exact path's,
// digit for digit: every price of four decimals from 0 to 3, and floats of
// every bit pattern (a longer run of the same comparison is in bench/).
TEST(FileFormat, ShortDigitsMatchTheExactPath) {
  for (int k = 0; k <= 30000; ++k) {
    const std::string price =
        std::to_string(k / 10000) + "." + std::to_string(10000 + k % 10000).substr(1);
    const float v = *parse_file_number(price);
    ASSERT_EQ(format_file(v), format_file_exact(v)) << "price " << price;
    ASSERT_EQ(format_file(-v), format_file_exact(-v)) << "price -" << price;
    // Prices are copied as they stand, but for those under .0011, where the
    // floats are coarser than 7-digit decimals.
    ASSERT_EQ(is_file_form(format_file(v)), k == 0 || k > 10) << "price " << price;
  }
  std::mt19937 gen(20261225);
  for (int i = 0; i < 1000000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
    ASSERT_EQ(format_file(v), format_file_exact(v)) << std::hexfloat << v;
  }
}

// The masks' digits worked out in integers must be the exact path's, digit
// for digit, for every field shape the screens and printouts use: every
// price of four decimals from 0 to 3, both signs, the halves and the edges
// of the integer path, and random floats, half of them of every bit pattern
// and half of magnitudes where the integer path applies (a longer run is in
// bench/).
TEST(MaskFormat, IntegerDigitsMatchTheExactPath) {
  const char* const masks[] = {"#.####",
                               "######",
                               ".####",
                               "###.##",
                               "#",
                               ".##",
                               "##.##",
                               "#.##",
                               "##.##.##",
                               "##. ",
                               "$#######.#",
                               "#######.##",
                               "OPEN>#.####<",
                               "#########.#########"};
  const float edges[] = {0.0f,          -0.0f,         0.5f,         0.125f,        0.00005f,
                         0.000049999f,  9.99995f,      99999.5f,     2147483520.0f, 2147483648.0f,
                         4294967296.0f, FLT_MIN,       FLT_TRUE_MIN, FLT_MAX,       1e-10f,
                         5e-10f,        0.0000000005f, 1048576.5f,   16777215.0f,   16777216.0f};
  std::mt19937 gen(20261226);
  for (const char* mask : masks) {
    for (int k = 0; k <= 30000; ++k) {
      const float v = *parse_file_number(std::to_string(k / 10000) + "." +
                                         std::to_string(10000 + k % 10000).substr(1));
      ASSERT_EQ(format_masked(mask, v), format_masked_exact(mask, v)) << mask << " " << v;
      ASSERT_EQ(format_masked(mask, -v), format_masked_exact(mask, -v)) << mask << " " << -v;
    }
    for (float e : edges) {
      for (float v : {e, -e, std::nextafter(e, 0.0f), std::nextafter(e, FLT_MAX)}) {
        ASSERT_EQ(format_masked(mask, v), format_masked_exact(mask, v))
            << mask << " " << std::hexfloat << v;
      }
    }
    for (int i = 0; i < 1000000; ++i) {
      std::uint32_t bits = static_cast<std::uint32_t>(gen());
      // Odd draws: biased exponents 100 to 158, magnitudes from 2^-27 to 2^32.
      if (i % 2 == 1) bits = (bits & 0x807fffffu) | ((100u + bits % 59u) << 23);
      const float v = std::bit_cast<float>(bits);
      ASSERT_EQ(format_masked(mask, v), format_masked_exact(mask, v))
          << mask << " " << std::hexfloat << v;
    }
  }
}

// The one-pass reading of numbers must give what the grammar checked first
// gives, value and sign bit alike, and refuse the same texts: edge cases, the
// file form of random floats, and random texts of the characters a number is
// made of (with a letter and a blank now and then).
TEST(NumberParse, OnePassMatchesTheCheckedGrammar) {
  const auto same = [](std::string_view text) {
    const auto fast = parse_file_number(text);
    const auto checked = parse_file_number_checked(text);
    ASSERT_EQ(fast.has_value(), checked.has_value()) << "\"" << text << "\"";
    if (fast) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(*fast), std::bit_cast<std::uint32_t>(*checked))
          << "\"" << text << "\"";
    }
  };
  for (const char* text : {"",
                           "0",
                           "-0",
                           "+0",
                           "-0.0",
                           ".",
                           "-",
                           "+",
                           "+.",
                           "-.5",
                           "+.5",
                           "5.",
                           "-5.",
                           "1e5",
                           "1E+5",
                           "1e",
                           "1e+",
                           "1e-",
                           ".e5",
                           "e5",
                           "--5",
                           "+-5",
                           "-+5",
                           "0x10",
                           "0x1p3",
                           "inf",
                           "-inf",
                           "nan",
                           "infinity",
                           "1e39",
                           "-1e39",
                           "1e-39",
                           "1e-46",
                           "-1e-46",
                           "1e-50",
                           "3.4028235e38",
                           "3.4028236e38",
                           "1.17549435e-38",
                           "1.4e-45",
                           "7e-46",
                           "1e99999999999",
                           "1e-99999999999",
                           "0e99999999999",
                           "00000.00000",
                           "1.5.2",
                           "1,5",
                           " 1",
                           "1 ",
                           "1e5.5",
                           "12345678901234567890",
                           ".00000000000000000000000000000000000000000000000001"}) {
    same(text);
  }
  std::mt19937 gen(20261227);
  for (int i = 0; i < 300000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(gen()));
    same(format_file_exact(v));
    same(std::to_string(v));
  }
  const std::string_view alphabet = "0123456789012345678901234567890123456789..+-eE+-x ";
  for (int i = 0; i < 1000000; ++i) {
    std::string text(gen() % 12, ' ');
    for (char& c : text) c = alphabet[gen() % alphabet.size()];
    same(text);
  }
}

// The values where the short digits and the exact value's rounding part:
// exact ties at the seventh digit (<charconv> rounds those to even), values
// next to a power of ten, and the decades where floats are coarser than
// 7-digit decimals.
TEST(FileFormat, TiesAndCoarseDecadesTakeTheExactRounding) {
  static const FormCase cases[] = {
      {1.5078125f, "1.507813"},       // 193 / 128: a tie, rounded away from zero
      {12345685.0f, "1.234569E+07"},  // an integer tie
      {1048576.5f, "1048577"},
      {0.000999999f, "9.99999E-04"},
      {9.999999e-4f, "9.999999E-04"},
      {0.0001f, ".0001"},
      {1e-3f, ".001"},
      {9.99999e9f, "9.99999E+09"},
      {8589973504.0f, "8.589974E+09"},
      {FLT_MIN, "1.175494E-38"},
      {-FLT_TRUE_MIN, "-1.401298E-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_file(c.value), c.expected) << std::hexfloat << c.value;
    EXPECT_EQ(format_file_exact(c.value), c.expected) << std::hexfloat << c.value;
  }
}

TEST(FileFormToken, TellsTokensAlreadyInFileForm) {
  for (const char* same : {"0", ".5512", "-.0015", "900615", "45000", "1.8025", "9999999",
                           "1.23E+07", "1E+07", "-2.5E-09", "1E-08", "1.5E+36", ".01"}) {
    EXPECT_TRUE(is_file_form(same)) << same;
    const auto v = parse_file_number(same);
    ASSERT_TRUE(v.has_value()) << same;
    EXPECT_EQ(format_file_exact(*v), same);
  }
  for (const char* other : {"",
                            "-0",
                            "00",
                            "0.5",
                            ".50",
                            "+.5",
                            "1.",
                            "-",
                            ".",
                            "1E+7",
                            "1e+07",
                            ".5E+00",
                            "1.234568E+06",
                            "12345678",
                            "1.2345678",
                            "10000000",
                            ".00000001",
                            "1E+",
                            "1E+999999999999",
                            "1,2",
                            "DM",
                            "\"5\"",
                            " 5",
                            "5 ",
                            "1.2.3",
                            "--5",
                            "1E-01",
                            "1.5E+37",
                            "1.401298E-45",
                            "1.2E-40"}) {
    EXPECT_FALSE(is_file_form(other)) << other;
  }
  // In file form, but in a decade where 7 digits do not always read back, or
  // a power of ten above one: these are formatted anew.
  for (const char* anew : {".0000001", "1.234567E-07", ".0001", "3.402823E+38", "-1E+10"}) {
    EXPECT_EQ(format_file_exact(*parse_file_number(anew)), anew);
    EXPECT_FALSE(is_file_form(anew)) << anew;
  }
}

// A token said to be in file form must read and format back to itself in
// every decade, most of all in each decade's top octave, where the floats
// are coarsest; in the decades where that fails, the test says no.
TEST(FileFormToken, NeverClaimsATokenThatFormatsDifferently) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> top(8388608, 9999999);
  std::uniform_int_distribution<int> any(1000000, 9999999);
  int claimed = 0;
  for (int e = -46; e <= 39; ++e) {
    for (int i = 0; i < 4000; ++i) {
      const int mantissa = i == 0 ? 1000000 : (i % 2 ? top(gen) : any(gen));
      std::string digits = std::to_string(mantissa);
      std::string token = digits.substr(0, 1) + "." + digits.substr(1) + "E" + (e < 0 ? "-" : "+") +
                          (std::abs(e) < 10 ? "0" : "") + std::to_string(std::abs(e));
      // The same value in file form, as the exact path writes it.
      const auto v = parse_file_number(token);
      if (!v || !std::isfinite(*v)) continue;
      for (const std::string& t : {format_file_exact(*v), token}) {
        if (!is_file_form(t)) continue;
        ++claimed;
        const auto back = parse_file_number(t);
        ASSERT_TRUE(back.has_value()) << t;
        ASSERT_EQ(format_file_exact(*back), t) << t;
      }
    }
  }
  EXPECT_GT(claimed, 0);
  // Any text of figures, points, signs and exponents.
  static const char kChars[] = "0123456789.-+E";
  for (int i = 0; i < 300000; ++i) {
    std::string t(1 + gen() % 10, ' ');
    for (char& c : t) c = kChars[gen() % (sizeof kChars - 1)];
    if (!is_file_form(t)) continue;
    const auto back = parse_file_number(t);
    ASSERT_TRUE(back.has_value()) << t;
    ASSERT_EQ(format_file_exact(*back), t) << t;
  }
  // In the top octave of [1e-4, 1e-3) some 7-digit decimals share a float.
  EXPECT_EQ(format_file_exact(*parse_file_number("9.999994E-04")), "9.999993E-04");
  EXPECT_FALSE(is_file_form("9.999994E-04"));
}

// A record line is copied whole only when each of its values would be.
TEST(FileFormToken, CountsTheValuesOfALineAllInFileForm) {
  static const struct {
    const char* line;
    std::size_t values;
  } cases[] = {
      {"910612,.6544,.6581,.6522,.657,150000,67890", 7},
      {"0,0", 2},
      {"1.23E+07,-.5", 2},
      {".5", 1},
      {"", 0},
      {".5,,1", 0},
      {".5,1,", 0},
      {",.5", 0},
      {".50,1", 0},
      {"1 ,2", 0},
      {"-0,1", 0},
      {"1,2\r", 0},
      {"1,\"2\"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(count_file_form_values(c.line), c.values) << c.line;
  // Lines of random tokens: the count is that of is_file_form token by token.
  std::mt19937 gen(11);
  static const char kChars[] = "0123456789.-E+,";
  for (int i = 0; i < 200000; ++i) {
    std::string line(1 + gen() % 24, ' ');
    for (char& c : line) c = kChars[gen() % (sizeof kChars - 1)];
    std::size_t n = 0;
    bool all = true;
    for (std::size_t at = 0;;) {
      const std::size_t comma = line.find(',', at);
      all = all && is_file_form(line.substr(at, comma == std::string::npos ? comma : comma - at));
      ++n;
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    ASSERT_EQ(count_file_form_values(line), all ? n : 0) << line;
  }
}

// A hand-typed figure is read off its text where only a "+" and zeros
// stand between it and its file form; anything else is left to the reading
// and formatting it needs.
TEST(FileFormText, ReadsTheFileFormOffAPlainFigure) {
  static const struct {
    const char* token;
    const char* form;  // "" when the text is left to be read and formatted
  } cases[] = {
      {".6544", ".6544"},
      {"0.6500", ".65"},
      {"+12.0", "12"},
      {"065.43", "65.43"},
      {"-0.5", "-.5"},
      {"-0065.4300", "-65.43"},
      {"150000", "150000"},
      {"5.", "5"},
      {"12.50", "12.5"},
      {"0", "0"},
      {"-0.00", "0"},
      {"+0", "0"},
      {"000", "0"},
      {"1000000", "1000000"},
      {"0.000015", ".000015"},
      {"1.23E+07", "1.23E+07"},  // another notation, in file form as it stands
      {"-2.5E-09", "-2.5E-09"},
      {"10000000", ""},   // eight figures: exponent notation
      {"1.2345678", ""},  // eight significant figures
      {"0.0001", ""},     // a decade where 7 figures do not always read back
      {".00012", ""},
      {".001", ""},  // a power of ten whose float lies in the decade below
      {".0010", ""},
      {".000001", ""},
      {"1e5", ""},
      {"1.5E+7", ""},
      {"", ""},
      {".", ""},
      {"-", ""},
      {"+.", ""},
      {"--5", ""},
      {"1.2.3", ""},
      {" 5", ""},
      {"5 ", ""},
      {"5,", ""},
      {"5\r", ""},
      {"\"5\"", ""},
      {"00000000000000000000000000000000000001", "1"},
      {"1E+00000000000000000000000000000000007", ""},
  };
  for (const auto& c : cases) {
    char out[kFileFormRoom];
    const std::size_t n = file_form_of_text(c.token, out);
    EXPECT_EQ(std::string(out, n), c.form) << c.token;
    if (n == 0) continue;
    const auto v = parse_file_number(c.token);
    ASSERT_TRUE(v.has_value()) << c.token;
    EXPECT_EQ(format_file_exact(*v), c.form) << c.token;
  }
}

// Random figures with signs, zeros on both sides and exponents: what is read
// off the text is always what reading and formatting by the exact digits
// gives, and every token in file form is read off as itself.
TEST(FileFormText, NeverGivesAFormThatFormattingWouldNot) {
  std::mt19937 gen(23);
  static const char kChars[] = "0000123456789..-+E";
  int read_off = 0;
  for (int i = 0; i < 400000; ++i) {
    std::string t(1 + gen() % 12, ' ');
    for (char& c : t) c = kChars[gen() % (sizeof kChars - 1)];
    if (gen() % 3 == 0) {  // a plain figure of the daily file, zeros typed around it
      t = std::string(gen() % 3, '0') + std::to_string(gen() % 100000);
      t.insert(t.size() - gen() % std::min<std::size_t>(t.size(), 8), ".");
      t += std::string(gen() % 3, '0');
      if (gen() % 4 == 0) t.insert(0, gen() % 2 ? "-" : "+");
    }
    char out[kFileFormRoom];
    const std::size_t n = file_form_of_text(t, out);
    if (is_file_form(t)) {
      ASSERT_EQ(std::string(out, n), t);
    }
    if (n == 0) continue;
    ++read_off;
    const auto v = parse_file_number(t);
    ASSERT_TRUE(v.has_value()) << t;
    ASSERT_EQ(format_file_exact(*v), std::string(out, n)) << t;
  }
  EXPECT_GT(read_off, 100000);
}

struct LinesCase {
  const char* what;
  std::string bytes;
  std::size_t count;
  std::string written;  // what is appended behind the "x" already in `out`
  std::size_t taken;    // bytes taken
  std::size_t lines;
};

TEST(FileFormLines, WritesWholeLinesReadOffTheirTextAndStopsAtTheFirstOther) {
  const std::string day = "910612,.6544,.6581,.6522,.657,150000,67890\r\n";
  const LinesCase cases[] = {
      {"lines in file form go across as they stand", day + day, 7, day + day, 2 * day.size(), 2},
      {"LF alone is written CR LF", "1,2\n3,4\n", 2, "1,2\r\n3,4\r\n", 8, 2},
      {"hand-typed zeros and a plus", "0.6500,+12.0,-0.00,065.430\r\n", 4, ".65,12,0,65.43\r\n", 28,
       1},
      {"a signed zero", "-0,.6544,.6581,.6522,150000\r\n", 5, "0,.6544,.6581,.6522,150000\r\n", 29,
       1},
      {"a zero in front of a price", "0.6544,.6581,.6522,150000\r\n", 4,
       ".6544,.6581,.6522,150000\r\n", 27, 1},
      {"zeros in front of a whole number", "00150,.6581,.6522,150000\r\n", 4,
       "150,.6581,.6522,150000\r\n", 26, 1},
      {"negative prices", "-.6544,-65.81,-0.6522,-150000\r\n", 4,
       "-.6544,-65.81,-.6522,-150000\r\n", 31, 1},
      {"a point with no figure behind it", "5.,.6581,-12.,150000\r\n", 4, "5,.6581,-12,150000\r\n",
       22, 1},
      {"zeros behind the point", ".6570,12.50,12.0,0.0,.000,150000.,-.50\r\n", 7,
       ".657,12.5,12,0,0,150000,-.5\r\n", 40, 1},
      {"a signed zero with a point", "-0.0,.6522,.6581,1\r\n", 4, "0,.6522,.6581,1\r\n", 20, 1},
      {"a zero in front of a bare point", "00.0,.6522,.6581,1\r\n", 4, "0,.6522,.6581,1\r\n", 20,
       1},
      {"a decade formatted anew once the zeros behind are gone", ".00010,.6522,.6581,1\r\n", 4, "",
       0, 0},
      {"two points in a value", "1.2.3,.6522,.6581,1\r\n", 4, "", 0, 0},
      {"a power of ten formatted anew", ".001,.6522,.6581,1\r\n", 4, "", 0, 0},
      {"zeros alone and behind whole numbers", "0,10,.6522,100\r\n", 4, "0,10,.6522,100\r\n", 16,
       1},
      {"zeros behind and decades formatted anew", "910612,.6540,.0001,.6522,.657,150000,1\r\n", 7,
       "", 0, 0},
      {"another notation in file form", "1.23E+07,-.5\r\n", 2, "1.23E+07,-.5\r\n", 14, 1},
      {"a line without its end is left", "1,2\r\n3,4", 2, "1,2\r\n", 5, 1},
      {"the end-of-file mark is left", "1,2\r\n\x1a", 2, "1,2\r\n", 5, 1},
      {"a blank", "1,2\r\n1 ,2\r\n", 2, "1,2\r\n", 5, 1},
      {"CR alone", "1,2\r3,4\r\n", 2, "", 0, 0},
      {"CR CR LF", "1,2\r\r\n", 2, "", 0, 0},
      {"too few values", "1\r\n", 2, "", 0, 0},
      {"too many values", "1,2,3\r\n", 2, "", 0, 0},
      {"an empty value", "1,,2\r\n", 3, "", 0, 0},
      {"a comma at the line's end", "1,2,\r\n3\r\n", 3, "", 0, 0},
      {"an empty line", "\r\n1,2\r\n", 2, "", 0, 0},
      {"a quoted value", "1,\"2\"\r\n", 2, "", 0, 0},
      {"an exponent not in file form", "1e5,2\r\n", 2, "", 0, 0},
      {"a decade formatted anew", ".0001,2\r\n", 2, "", 0, 0},
      {"no figure", "-,2\r\n", 2, "", 0, 0},
      {"no bytes", "", 2, "", 0, 0},
  };
  // Each case alone, and followed by the start of a line that does not end
  // there: that is never taken, but gives room for the checks that look at
  // a word or at a whole line at once.
  const std::string long_unfinished = std::string(80, '7') + ",.6544";
  for (const std::string& unfinished :
       {std::string(), std::string("910612,.6544,.6581,.6522"), long_unfinished}) {
    for (const LinesCase& c : cases) {
      SCOPED_TRACE(c.what + (" and " + unfinished));
      std::string out = "x";
      const FileFormLines got = append_file_form_lines(c.bytes + unfinished, c.count, out);
      EXPECT_EQ(out, "x" + c.written);
      EXPECT_EQ(got.bytes, c.taken);
      EXPECT_EQ(got.lines, c.lines);
    }
  }
}

// Record lines of random values, in file form or typed otherwise, and odd
// lines among them, handed over from every place a buffer may start: the
// lines taken are the lines up to the first odd one, each written as its
// values read and formatted one by one would be. Near the end of the bytes
// and on signs and long figures the word-at-a-time check gives way to the
// text, and both must agree.
TEST(FileFormLines, MatchesReadingAndFormattingValueByValue) {
  std::mt19937 gen(31);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  // A figure as the daily file holds it or as it may be typed (`plain`), or
  // also one that is not read off its text: too many figures, a decade
  // formatted anew, another notation, any float's digits.
  auto token = [&](bool plain) -> std::string {
    char buf[48];
    static const int kPlain[] = {0, 1, 2, 3, 4, 7};
    switch (plain ? kPlain[pick(6)] : pick(10)) {
      case 0: std::snprintf(buf, sizeof buf, "%d", 700101 + pick(400000)); break;
      case 1: std::snprintf(buf, sizeof buf, ".%d", 1 + pick(9999)); break;
      case 2: std::snprintf(buf, sizeof buf, ".%04d0", pick(10000)); break;
      case 3:
        std::snprintf(buf, sizeof buf, "%s%d.%d", pick(2) ? "-" : "", pick(9999), pick(999));
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "%d", plain || pick(2) ? pick(10) : pick(100000000));
        break;
      case 5:
        return "." + std::string(static_cast<std::size_t>(pick(8)), '0') +
               std::to_string(1 + pick(99));
      case 6:
        std::snprintf(buf, sizeof buf, "%dE%c%02d", 1 + pick(9), pick(2) ? '-' : '+', pick(12));
        break;
      case 7: std::snprintf(buf, sizeof buf, "+0%d.50", pick(100)); break;
      case 8: std::snprintf(buf, sizeof buf, "-%d", pick(10000000)); break;
      default:
        std::snprintf(buf, sizeof buf, "%.9g",
                      std::bit_cast<float>(static_cast<std::uint32_t>(gen()) & 0x7effffffu));
    }
    return buf;
  };
  static const char* const kOdd[] = {" ", "\"", "\r", "\x1a", "x", ",,", "."};
  constexpr std::size_t kValues = 7;
  std::string bytes;
  std::vector<std::size_t> starts;    // where each line starts
  std::vector<std::string> expected;  // each line as written, "" for one not read off its text
  for (int i = 0; i < 6000; ++i) {
    const bool plain = pick(20) != 0;
    std::string line;
    std::string written;
    bool readable = true;
    for (std::size_t v = 0; v < kValues; ++v) {
      std::string t = token(plain);
      if (pick(300) == 0) {
        t.insert(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)), kOdd[pick(7)]);
      }
      char form[kFileFormRoom];
      const std::size_t n = file_form_of_text(t, form);
      if (n == 0) {
        readable = false;
      } else {
        const auto value = parse_file_number(t);
        ASSERT_TRUE(value.has_value()) << t;
        ASSERT_EQ(std::string(form, n), format_file_exact(*value)) << t;
      }
      if (v > 0) line += ',', written += ',';
      line += t;
      written.append(form, n);
    }
    line += pick(5) == 0 ? "\n" : "\r\n";
    starts.push_back(bytes.size());
    bytes += line;
    expected.push_back(readable ? written + "\r\n" : "");
  }
  starts.push_back(bytes.size());
  int taken_far = 0;
  for (std::size_t line = 0; line < expected.size(); ++line) {
    // From this line on, in a window that mostly ends in the middle of one.
    const std::size_t at = starts[line];
    const std::size_t window = line + 3 > expected.size() ? bytes.size() : 64 + gen() % 4096;
    const std::string_view from = std::string_view(bytes).substr(at, window);
    std::string out;
    const FileFormLines got = append_file_form_lines(from, kValues, out);
    std::string want;
    std::size_t lines = 0;
    for (std::size_t l = line; l < expected.size() && !expected[l].empty(); ++l) {
      if (starts[l + 1] - at > from.size()) break;  // not whole in the window
      want += expected[l];
      ++lines;
    }
    ASSERT_EQ(got.lines, lines) << "from line " << line;
    ASSERT_EQ(got.bytes, starts[line + lines] - at) << "from line " << line;
    ASSERT_TRUE(out == want) << "from line " << line;
    if (lines > 20) ++taken_far;
  }
  EXPECT_GT(taken_far, 100);  // long runs of lines were taken, not only the first
}

}  // namespace
}  // namespace qv

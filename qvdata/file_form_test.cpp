// The quicker road to the file form gives format_file's text, digit for
// digit: across the decimals of six digits, every float near the edges of
// the quicker road, and floats of any bits.
#include "qvdata/file_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "console/records/number_format.h"

namespace qv::data {
namespace {

// The floats that differ, at most a few of them, for the message.
class Differences {
 public:
  void check(float v) {
    std::string fast;
    append_file_form(fast, v);
    const std::string slow = format_file(v);
    if (fast != slow && ++count_ <= 5) {
      shown_ += std::to_string(v) + ": '" + fast + "' instead of '" + slow + "'\n";
    }
  }
  long count() const { return count_; }
  const std::string& shown() const { return shown_; }

 private:
  long count_ = 0;
  std::string shown_;
};

TEST(FileForm, TheSameTextAsFormatFile) {
  Differences d;
  // Decimals of six digits in every decade from 1e-8 to 1e8, a mantissa in 101.
  for (int e = -8; e <= 8; ++e) {
    for (long m = 100000; m < 1000000; m += 101) {
      const float v = static_cast<float>(static_cast<double>(m) * std::pow(10.0, e - 5));
      d.check(v);
      d.check(-v);
    }
  }
  // Floats about the edges: 0.001 (just above 2^-10), 1e6, 1e7, and the top
  // of a decade.
  for (float edge : {0.001f, 1e6f, 1e7f, 10.0f, 0.01f, 100000.0f}) {
    float v = edge;
    for (int i = 0; i < 10000; ++i) v = std::nextafter(v, 0.0f);
    for (int i = 0; i < 20000; ++i, v = std::nextafter(v, 2 * edge)) d.check(v);
  }
  // Special values and floats of any bits.
  for (float v : {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-45f, 3.4e38f}) d.check(v);
  std::mt19937 rng(20261225);
  for (int i = 0; i < 100000; ++i) {
    const auto bits = static_cast<std::uint32_t>(rng());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    d.check(v);
  }
  EXPECT_EQ(d.count(), 0) << d.shown();
}

TEST(FileForm, DailyFileFigures) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.6031f, ".6031"},  {-0.0015f, "-.0015"}, {25000, "25000"},  {910612, "910612"},
      {1.8988f, "1.8988"}, {0.0094f, ".0094"},   {123.5f, "123.5"}, {0, "0"},
      {9999999, "9999999"}};
  for (const Case& c : cases) {
    std::string out = "x";
    append_file_form(out, c.value);
    EXPECT_EQ(out, std::string("x") + c.text);
  }
}

// A token's file form from its text: where it says it has one, that is the
// file form of the number the token reads as; where it cannot vouch for
// one, it leaves the output alone and the value is formatted.
TEST(FileFormOfText, TheFormOfTheTokensNumberOrNone) {
  struct Case {
    const char* token;
    const char* form;  // nullptr: none from the text
  };
  const Case cases[] = {
      {".6500", ".65"},
      {"0.6031", ".6031"},
      {"65.4300", "65.43"},
      {"+12.0", "12"},
      {"-0.0015", "-.0015"},
      {"007", "7"},
      {"25000", "25000"},
      {"12.", "12"},
      {"1E+07", "1E+07"},  // in file form already
      {"1e6", nullptr},
      {"0", "0"},
      {"-0.000", "0"},
      {".", nullptr},
      {"-", nullptr},
      {"", nullptr},
      {"1.2.3", nullptr},
      {" .7", nullptr},
      {"12345678", nullptr},
      {"1.2345678", nullptr},
      {".00012", nullptr},  // a decade where seven digits do not always
                            // read back
      {"--5", nullptr},
      {"+-5", nullptr},
      {"5-", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    std::string out = "x";
    const bool taken = append_file_form_of_text(out, c.token);
    EXPECT_EQ(taken, c.form != nullptr);
    EXPECT_EQ(out, std::string("x") + (c.form ? c.form : ""));
  }
}

TEST(FileFormOfText, AgreesWithFormattingTheTokensValue) {
  // Tokens as spreadsheets and editors write figures: fixed decimals with
  // leading and trailing zeros, signs, whole numbers, many digits.
  std::mt19937 rng(20261226);
  std::uniform_int_distribution<int> places(0, 9);
  std::uniform_real_distribution<double> magnitude(-8.0, 8.0);
  std::string wrong;
  long taken = 0;
  for (int i = 0; i < 200000; ++i) {
    const double v = std::pow(10.0, magnitude(rng)) * (rng() % 2 ? -1 : 1);
    char token[64];
    const int p = places(rng);
    switch (rng() % 4) {
      case 0:  // zero-padded, with a sign
        std::snprintf(token, sizeof token, "%+012.*f", p, v);
        break;
      case 1:  // a price of four decimals
        std::snprintf(token, sizeof token, "%.*f", p, static_cast<double>(rng() % 100000) / 10000);
        break;
      default: std::snprintf(token, sizeof token, "%.*f", p, v);
    }
    std::string out;
    if (!append_file_form_of_text(out, token)) continue;
    ++taken;
    const std::optional<float> read = parse_file_number(token);
    const std::string expected = read ? format_file(*read) : "(no number)";
    if (out != expected && wrong.size() < 400)
      wrong += std::string(token) + ": " + out + " instead of " + expected + "\n";
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(taken, 0);
}

// The long way for a figure: the typed-number reading, then the form read
// off the text or formatted from the value.
std::optional<std::pair<float, std::string>> the_long_way(std::string_view token) {
  const std::optional<float> v = parse_typed_number(token);
  if (!v) return std::nullopt;
  std::string out;
  if (!append_file_form_of_text(out, token)) append_file_form(out, *v);
  return std::pair{*v, out};
}

TEST(PlainFigure, TakesOnlyWhatItReadsExactly) {
  struct Case {
    const char* token;
    const char* form;  // nullptr: left to the long way
  };
  const Case cases[] = {
      {"0.6031", ".6031"},
      {"+0.6500", ".65"},
      {"-0.0015", "-.0015"},
      {"105.25", "105.25"},
      {"1234567", "1234567"},
      {"1234567.000", "1234567"},
      {"0.0000001", ".0000001"},
      {".00012345", "1.2345E-04"},  // a decade where the text is not the form
      {"9999999", "9999999"},
      {"0.1234567", ".1234567"},
      {"12345678", nullptr},  // eight significant digits
      {"0.12345678", nullptr},
      {"0.00000000001", nullptr},  // eleven places
      {"1e-4", nullptr},
      {"0", nullptr},
      {"-0.00", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"1,5", nullptr},
      {" 1.5", nullptr},
      {"1.5 ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    std::string out = "x";
    float value = -1.0f;
    const bool taken = append_plain_figure(out, c.token, value);
    ASSERT_EQ(taken, c.form != nullptr);
    if (!taken) {
      EXPECT_EQ(out, "x");
      EXPECT_EQ(value, -1.0f);
      continue;
    }
    EXPECT_EQ(out, std::string("x") + c.form);
    const auto slow = the_long_way(c.token);
    ASSERT_TRUE(slow);
    EXPECT_EQ(std::memcmp(&value, &slow->first, sizeof value), 0);
  }
}

TEST(PlainFigure, TheSameValueAndFormAsTheLongWay) {
  // Figures as spreadsheets and people type them: signs, leading and
  // trailing zeros, one to nine digits on either side of the point.
  std::mt19937 rng(20261227);
  const auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  std::string wrong;
  long taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string token;
    switch (rng() % 4) {
      case 0: token += '-'; break;
      case 1: token += '+'; break;
      default: break;
    }
    token += std::string(rng() % 3, '0') + digits(static_cast<int>(rng() % 8));
    if (rng() % 5 != 0)
      token += '.' + std::string(rng() % 4 == 0 ? rng() % 6 : 0, '0') +
               digits(static_cast<int>(rng() % 9)) + std::string(rng() % 3, '0');
    std::string out;
    float value = 0;
    if (!append_plain_figure(out, token, value)) continue;
    ++taken;
    const auto slow = the_long_way(token);
    if ((!slow || std::memcmp(&value, &slow->first, sizeof value) != 0 || out != slow->second) &&
        wrong.size() < 400) {
      wrong += token + ": " + out + " instead of " + (slow ? slow->second : "(no number)") + "\n";
    }
  }
  EXPECT_EQ(wrong, "");
  EXPECT_GT(taken, 100000);
}

// A token that is a number by its text alone must be one the reader takes
// as a number; a token it turns away may still be one (the reader decides).
TEST(PlainDecimal, ANumberByItsTextAlone) {
  struct Case {
    std::string token;
    bool plain;
  };
  const Case cases[] = {
      {"0.6031", true},
      {".6031", true},
      {"+12.0", true},
      {"-.0015", true},
      {"12.", true},
      {"0", true},
      {"-0.000", true},
      {"00000000000000000000000000000.01", true},  // 32 characters
      {"99999999999999999999999999999999", true},  // below 10^32
      {"1E+07", false},
      {"1e6", false},
      {"", false},
      {".", false},
      {"-", false},
      {"+.", false},
      {"1.2.3", false},
      {"--5", false},
      {"5-", false},
      {" 5", false},
      {"5,", false},
      {"0x1A", false},
      {"999999999999999999999999999999999", false},  // 33 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(is_plain_decimal(c.token), c.plain);
    if (c.plain) {
      EXPECT_TRUE(parse_file_number(c.token).has_value());
    }
  }
  // Texts of any length up to the longest, of signs, digits and points.
  std::mt19937 rng(20261227);
  const char kChars[] = "0123456789.+-";
  long plain = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string token(1 + rng() % 34, '0');
    for (char& c : token) c = kChars[rng() % (rng() % 4 ? 11 : 13)];
    if (!is_plain_decimal(token)) continue;
    ++plain;
    ASSERT_TRUE(parse_file_number(token).has_value()) << token;
  }
  EXPECT_GT(plain, 1000);
}

}  // namespace
}  // namespace qv::data

// The quoting step of messages: hostile bytes become visible escapes, valid
// text stands as typed, long values are cut after a whole piece.
#include "cli/quote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qv {
namespace {

struct QuoteCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  // A std::string, since a case may hold a NUL byte; such a case gives its length, as
  // nul_cr_lf_del does with 8.
  std::string text;
  std::string shown;
};

class QuoteTable : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTable, ShowsTheTextInItsVisibleForm) {
  EXPECT_EQ(quoted(GetParam().text), GetParam().shown);
}

// Some literals are split after "\x9b" because a hex escape takes in every hex digit that follows,
// here the 2 of "2J". The last case ends in U+00A0, the first code point after the C1 controls,
// which must stay as typed.
INSTANTIATE_TEST_SUITE_P(
    Fields, QuoteTable,
    testing::Values(QuoteCase{"plain", "1.2345", "1.2345"},
                    QuoteCase{"tab_and_backslash", "a\tb\\x1b", "a\tb\\x1b"},
                    QuoteCase{"clipboard_write", "\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07"},
                    QuoteCase{"window_title", "\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},
                    QuoteCase{"colour", "\x1b[1;31mred", "\\x1b[1;31mred"},
                    QuoteCase{"one_byte_csi",
                              "\x9b"
                              "2J",
                              "\\x9b2J"},
                    QuoteCase{"c1_in_utf8",
                              "\xc2\x9b"
                              "2J",
                              "\\xc2\\x9b2J"},
                    QuoteCase{"nul_cr_lf_del", std::string("a\0b\rc\nd\x7f", 8),
                              "a\\x00b\\x0dc\\x0ad\\x7f"},
                    QuoteCase{"invalid_utf8", "\xff\xfe", "\\xff\\xfe"},
                    QuoteCase{"lone_continuation", "\x80", "\\x80"},
                    QuoteCase{"cut_sequence", "ab\xe2\x82", "ab\\xe2\\x82"},
                    QuoteCase{"overlong_slash", "\xc0\xaf", "\\xc0\\xaf"},
                    QuoteCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    QuoteCase{"above_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                    QuoteCase{"valid_utf8", "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x93\x88 \xc2\xa0",
                              "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x93\x88 \xc2\xa0"}),
    [](const testing::TestParamInfo<QuoteCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(Quote, NothingThatSteersATerminalSurvivesAnyByte) {
  for (int b = 0; b < 256; ++b) {
    // The "x" is no continuation byte, so each byte from 0x80 up stands alone, is invalid UTF-8
    // and must be escaped.
    const std::string shown = quoted(std::string(1, static_cast<char>(b)) + "x");
    for (const char c : shown) {
      const auto u = static_cast<std::uint8_t>(c);
      EXPECT_FALSE((u < 0x20u && u != '\t') || u == 0x7Fu || u >= 0x80u) << "byte " << b;
    }
  }
}

TEST(Quote, LongValuesAreCutAfterAWholePieceWithAnEllipsis) {
  EXPECT_EQ(quoted(std::string(120, 'a')), std::string(120, 'a'));
  // At 121 bytes the limit of 120 is passed, and 120 - 3 leaves room for 117 letters before the
  // ellipsis.
  EXPECT_EQ(quoted(std::string(121, 'a')), std::string(117, 'a') + "...");
  EXPECT_EQ(quoted(std::string(1 << 20, '\x1b')).size(), 119u);  // 29 escapes and "..."
  // Six letters and a four-byte escape make exactly 10, so nothing is cut; with a limit of 9 the
  // whole escape goes.
  EXPECT_EQ(quoted("abcdef\x1b", 10), "abcdef\\x1b");
  EXPECT_EQ(quoted("abcdef\x1b", 9), "abcdef...");
  // Room is 9 - 3 = 6 bytes. "ab" and one three-byte character take 5, a second would make 8, so
  // the cut falls after the first.
  EXPECT_EQ(quoted("ab\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 9), "ab\xe2\x82\xac...");
  // The ellipsis is written whole even when the limit is smaller than it.
  EXPECT_EQ(quoted("abcdef", 2), "...");
  // Empty text is never too long, so it gets no ellipsis even with a limit of 0.
  EXPECT_EQ(quoted("", 0), "");
}

}  // namespace
}  // namespace qv

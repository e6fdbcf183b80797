// The record grammar: values with their lines, the end-of-file mark and what
// may stand behind it, whatever the size of the buffer the bytes come in.
#include "console/records/record_lexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
namespace {

// The bytes handed over at most `chunk` at a time.
RecordLexer::Source from(const std::string& bytes, std::size_t chunk) {
  // The source keeps only a reference to `bytes`, so the string must outlive the lexer that reads
  // from it. The place reached is kept in the lambda itself; once it equals the size, 0 bytes are
  // returned, which the lexer takes for the end of the file.
  return [&bytes, chunk, at = std::size_t{0}](char* buf, std::size_t room) mutable {
    const std::size_t n = std::min({room, chunk, bytes.size() - at});
    std::memcpy(buf, bytes.data() + at, n);
    at += n;
    return n;
  };
}

// "text@line" for each value, "q" marking a quoted one, "!" one too long.
std::string values_of(const std::string& bytes, std::size_t buffer, ValueForm form) {
  // The chunk is as large as the buffer, so with a buffer of 1 each byte arrives alone and a CR LF
  // is split between two reads.
  RecordLexer lex(from(bytes, buffer), buffer);
  std::string out;
  while (!lex.at_end()) {
    // The token's text lasts only until the next call on the lexer, so it is copied into `out`
    // within this pass.
    const RecordToken& t = lex.next(form);
    if (!out.empty()) out += ' ';
    if (t.quoted) out += 'q';
    if (t.too_long) out += '!';
    out.append(t.text);
    out += '@';
    out += std::to_string(t.line);
  }
  // The loop ends at the mark as well as at the end of the file; only at_mark() tells the two
  // apart.
  if (lex.at_mark()) {
    out += " mark@";
    out += std::to_string(lex.mark_line());
    if (lex.values_behind_mark()) out += " behind";
  }
  return out;
}

TEST(RecordLexer, ValuesWithTheirLinesInAnyBufferSize) {
  struct Case {
    const char* what;
    std::string bytes;
    ValueForm form;
    std::string values;
  };
  const Case cases[] = {
      {"CR LF", "1,2\r\n3\r\n", ValueForm::Number, "1@1 2@1 3@2"},
      {"LF alone", "1,2\n3\n", ValueForm::Number, "1@1 2@1 3@2"},
      {"CR alone", "1,2\r3\r", ValueForm::Number, "1@1 2@1 3@2"},
      {"CR CR LF is one line end", "1\r\r\n2\r\r\n3", ValueForm::Number, "1@1 2@2 3@3"},
      {"blank lines of each kind", "\r\n\n\r\r\n\r1", ValueForm::Number, "1@5"},
      {"blanks end a number", "1 2\t3 ,4", ValueForm::Number, "1@1 2@1 3@1 4@1"},
      {"empty values", ",,1,\r\n", ValueForm::Number, "@1 @1 1@1"},
      {"quotes run across commas and lines", "\"a,b\r\nc\" 1", ValueForm::Number,
       "qa,b\r\nc@1 1@2"},
      {"a text keeps its inner blanks", "  A B  ,C\r\n", ValueForm::Text, "A B@1 C@1"},
      {"a quoted text", "\"A B\",C", ValueForm::Text, "qA B@1 C@1"},
      {"a number too long", std::string(300, '7') + ",1", ValueForm::Number,
       "!" + std::string(255, '7') + "@1 1@1"},
      {"a text too long is cut", std::string(300, 'x') + ",1", ValueForm::Text,
       std::string(255, 'x') + "@1 1@1"},
      {"the mark ends the values", "1\r\n2\x1a\r\n \x1a", ValueForm::Number, "1@1 2@2 mark@2"},
      {"the mark on a line of its own", "1\r\n\x1a", ValueForm::Number, "1@1 mark@2"},
      {"values behind the mark", "1\r\n\x1a\r\n2", ValueForm::Number, "1@1 mark@2 behind"},
      {"nothing", "", ValueForm::Number, ""},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, RecordLexer::kBufferSize}) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(buffer));
      EXPECT_EQ(values_of(c.bytes, buffer, c.form), c.values);
    }
  }
}

TEST(RecordLexer, OffsetStandsWhereReadingStands) {
  const std::string bytes = "12,34\r\n56";
  RecordLexer lex(from(bytes, 4), 4);
  EXPECT_EQ(lex.next().text, "12");
  // The comma is passed over together with its value: two digits and one separator make 3, however
  // far ahead the buffer has been filled.
  EXPECT_EQ(lex.offset(), 3u);
  EXPECT_EQ(lex.next().text, "34");
  // CR LF is one separator but two bytes: 3 + 2 digits + 2 = 7.
  EXPECT_EQ(lex.offset(), 7u);
  lex.skip_rest_of_value();
  EXPECT_TRUE(lex.at_end());
  EXPECT_EQ(lex.offset(), bytes.size());
}

TEST(RecordLexer, LinesTakenWholeCountAsLinesRead) {
  const std::string bytes = "\r\n1,2\r\n3,4\n5\r\n6\r\n\x1a";
  RecordLexer lex(from(bytes, 64), 64);
  ASSERT_FALSE(lex.at_end());  // past the blank line
  // The 64-byte buffer holds the whole file, so all of it behind the blank line is expected, the
  // unreached mark included.
  EXPECT_EQ(lex.buffered(), bytes.substr(2));
  lex.take_lines(9, 2);  // "1,2\r\n3,4\n"
  EXPECT_EQ(lex.offset(), 11u);
  EXPECT_EQ(lex.next().text, "5");
  EXPECT_EQ(lex.last().line, 4);
  EXPECT_EQ(lex.next().line, 5);
  EXPECT_TRUE(lex.at_end());
  EXPECT_EQ(lex.mark_line(), 6);
  EXPECT_TRUE(lex.buffered().empty());  // nothing is read behind the mark
}

TEST(RecordLexer, AReadErrorIsThrownNotTakenForTheEnd) {
  int calls = 0;
  RecordLexer lex(
      [&](char* buf, std::size_t) -> std::size_t {
        // The first read ends just behind the comma, so the value can be taken whole and the error
        // comes up only when at_end() needs more bytes.
        if (++calls > 1) throw std::runtime_error("read error");
        std::memcpy(buf, "1,", 2);
        return 2;
      },
      2);
  EXPECT_EQ(lex.next().text, "1");
  EXPECT_THROW(lex.at_end(), std::runtime_error);
}

TEST(RecordLexer, FillerIsMarksBlanksAndLineEnds) {
  EXPECT_FALSE(holds_values("\x1a \t\r\n\x1a"));
  EXPECT_FALSE(holds_values(""));
  EXPECT_TRUE(holds_values("\r\n0"));
}

}  // namespace
}  // namespace qv

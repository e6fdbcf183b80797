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
  // The string is held by reference, so it must outlive the lexer reading from it. The place
  // reached lives in the closure, which is why the lambda is mutable.
  return [&bytes, chunk, at = std::size_t{0}](char* buf, std::size_t room) mutable {
    // The third bound makes the count 0 once the bytes run out, which the lexer takes for the end
    // of the file. Nine bytes in chunks of 4 come as 4, 4, 1 and then 0.
    const std::size_t n = std::min({room, chunk, bytes.size() - at});
    std::memcpy(buf, bytes.data() + at, n);
    at += n;
    return n;
  };
}

// "text@line" for each value, "q" marking a quoted one, "!" one too long.
std::string values_of(const std::string& bytes, std::size_t buffer, ValueForm form) {
  // One number serves as chunk and as buffer size, so with 1 a CR and its LF arrive in separate
  // reads.
  RecordLexer lex(from(bytes, buffer), buffer);
  std::string out;
  while (!lex.at_end()) {
    const RecordToken& t = lex.next(form);
    if (!out.empty()) out += ' ';
    if (t.quoted) out += 'q';
    if (t.too_long) out += '!';
    // The token's text is a view that the next call ends, so it is copied here before the loop
    // goes on.
    out.append(t.text);
    out += '@';
    out += std::to_string(t.line);
  }
  // Asked after the loop, since the mark is met when at_end() looks for a further value.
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
    // The small sizes split values and line ends between reads; the last takes a whole case in one
    // read. The expected values are the same for all three.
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
  // The first read brought "12,3". Of those 4 bytes one is still unread, so reading stands at 3,
  // behind the comma.
  EXPECT_EQ(lex.offset(), 3u);
  EXPECT_EQ(lex.next().text, "34");
  EXPECT_EQ(lex.offset(), 7u);
  // No separator follows "56", so the skip runs to the end of the file.
  lex.skip_rest_of_value();
  EXPECT_TRUE(lex.at_end());
  EXPECT_EQ(lex.offset(), bytes.size());
}

TEST(RecordLexer, LinesTakenWholeCountAsLinesRead) {
  const std::string bytes = "\r\n1,2\r\n3,4\n5\r\n6\r\n\x1a";
  RecordLexer lex(from(bytes, 64), 64);
  ASSERT_FALSE(lex.at_end());  // past the blank line
  // The view still includes the mark at its end, because reading has not reached it yet.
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
        if (++calls > 1) throw std::runtime_error("read error");
        std::memcpy(buf, "1,", 2);
        return 2;
      },
      2);
  // The comma is passed over without asking for more bytes, so the failing second read comes from
  // at_end() below.
  EXPECT_EQ(lex.next().text, "1");
  EXPECT_THROW(lex.at_end(), std::runtime_error);
}

// Each line next_line gives, "text|end" with its end shown as LF and CR
// letters, and the line the lexer stands on after the last.
std::string lines_of(const std::string& bytes, std::size_t buffer) {
  RecordLexer lex(from(bytes, buffer), buffer);
  std::string out, line, end;
  while (lex.next_line(line, end)) {
    out += line + '|';
    // Letters keep the kinds of line end apart: CR CR LF shows as CRCRLF.
    for (char c : end) out += c == '\r' ? "CR" : "LF";
    out += ' ';
  }
  return out + "@" + std::to_string(lex.line());
}

TEST(RecordLexer, LinesAsTheyStandWithTheirOwnLineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string lines;
  };
  const Case cases[] = {
      {"CR LF", "1,2\r\n3\r\n", "1,2|CRLF 3|CRLF @3"},
      {"LF alone", "1,2\n3\n", "1,2|LF 3|LF @3"},
      {"CR alone", "1,2\r3\r", "1,2|CR 3|CR @3"},
      {"CR CR LF is one line end", "1\r\r\n2\r\r\n", "1|CRCRLF 2|CRCRLF @3"},
      {"CRs without an LF end a line each", "1\r\r\r2", "1|CR |CR |CR 2| @4"},
      {"empty lines and blanks kept", "\r\n 1 ,\"a\r\n\r\n", "|CRLF  1 ,\"a|CRLF |CRLF @4"},
      {"a last line without its end", "1\r\n2", "1|CRLF 2| @2"},
      {"the mark ends the lines", "1\r\n2\x1a\r\n", "1|CRLF 2| @2"},
      {"the mark on a line of its own", "1\r\n\x1a", "1|CRLF @2"},
      {"nothing", "", "@1"},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, RecordLexer::kBufferSize}) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(buffer));
      EXPECT_EQ(lines_of(c.bytes, buffer), c.lines);
    }
  }
}

// Where an append puts its lines: at the first mark, whatever pieces the
// file's bytes come in.
TEST(RecordsEnd, AtTheFirstMarkWithWhatStandsBehindIt) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint64_t end;
    bool ends_line;
    std::string behind;
    bool values_behind;
  };
  // The mark and the "2" are separate literals because \x1a2 would be read as a single escape.
  const Case cases[] = {
      {"no mark", "1,2\r\n", 5, true, "", false},
      {"no line end at the end", "1,2", 3, false, "", false},
      {"a bare CR is a line end", "1,2\r", 4, true, "", false},
      {"the mark and filler", "1,2\r\n\x1a \r\n\x1a", 5, true, "\x1a \r\n\x1a", false},
      {"the mark behind a value", "1,2\x1a", 3, false, "\x1a", false},
      {"values behind the mark",
       "1\r\n\x1a"
       "2",
       3, true,
       "\x1a"
       "2",
       true},
      {"nothing", "", 0, true, "", false},
  };
  for (const Case& c : cases) {
    // Pieces of 1 bring the mark and what stands behind it in separate calls; 100 is longer than
    // any case here.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      RecordsEnd records;
      // For the empty case nothing is fed, so the checks see the state the object starts in.
      for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
        records.feed(std::string_view(c.bytes).substr(at, piece));
      }
      EXPECT_EQ(records.end(), c.end);
      // The bytes behind begin with the mark itself, so they are empty exactly when no mark was
      // met.
      EXPECT_EQ(records.marked(), !c.behind.empty());
      EXPECT_EQ(records.ends_line(), c.ends_line);
      EXPECT_EQ(records.behind(), c.behind);
      EXPECT_EQ(records.values_behind_mark(), c.values_behind);
    }
  }
  // Fed from a place in the file: the end counts from there.
  RecordsEnd tail(100);
  tail.feed("\r\n\x1a");
  // The CR LF takes places 100 and 101, which leaves the mark at 102.
  EXPECT_EQ(tail.end(), 102u);
}

TEST(RecordLexer, FillerIsMarksBlanksAndLineEnds) {
  EXPECT_FALSE(holds_values("\x1a \t\r\n\x1a"));
  EXPECT_FALSE(holds_values(""));
  // A digit 0 counts as a value, even behind line ends.
  EXPECT_TRUE(holds_values("\r\n0"));
}

}  // namespace
}  // namespace qv

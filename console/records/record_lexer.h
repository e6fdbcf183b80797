// The grammar of the text record files, in one place: the bytes of a file in,
// its values out, each with the line it starts on. Every reader of the
// system's files takes values through this lexer, so they all take the same
// files the same way.
//
// How values are taken: blanks and line ends in front of a value are
// skipped; a value ends at a comma, a line end, a blank or the end of the
// file; after a value, blanks and then at most one comma or one line end are
// passed over, so a comma met where a value should start is an empty value
// (which reads as 0) and a comma at the end of a line adds none. A value in
// double quotes runs to the closing quote, across commas and line ends. A
// line ends at LF, CR LF, CR alone or CR CR LF. Reading stops at the first
// end-of-file mark (code 26); behind it only filler may stand (further
// marks, blanks and line ends), for a reader never sees anything there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// An old editor's end of file: nothing behind it is read.
inline constexpr char kEofMark = 26;
// The longest value a reader takes; a longer one is refused.
inline constexpr std::size_t kMaxValueLength = 255;

// The line end every line the system writes ends with.
inline constexpr std::string_view kLineEnd = "\r\n";

constexpr bool is_record_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_line_end(char c) { return c == '\r' || c == '\n'; }
// What may stand behind an end-of-file mark without being a value.
constexpr bool is_filler(char c) { return c == kEofMark || is_record_blank(c) || is_line_end(c); }
// Whether anything but filler stands in `bytes`.
bool holds_values(std::string_view bytes);

// Where a file's records end, as the lexer reads them, for a writer that
// puts new lines behind them: the file's bytes fed in order, a buffer at a
// time, from `start` on (the bytes in front of it are records).
class RecordsEnd {
 public:
  explicit RecordsEnd(std::uint64_t start = 0) : end_(start) {}

  void feed(std::string_view bytes);
  // At the first end-of-file mark, else behind the bytes fed.
  std::uint64_t end() const { return end_; }
  bool marked() const { return marked_; }
  // Whether the records end with a line end (or there are none fed): a line
  // put behind them starts a line of its own.
  bool ends_line() const { return ends_line_; }
  // The first mark and every byte behind it.
  const std::string& behind() const { return behind_; }
  bool values_behind_mark() const { return values_behind_; }

 private:
  std::uint64_t end_;
  bool marked_ = false;
  bool ends_line_ = true;
  bool values_behind_ = false;
  std::string behind_;
};

// How an unquoted value ends.
enum class ValueForm {
  Number,  // at a blank, a comma or a line end
  Text,    // at a comma or a line end: blanks inside kept, those at its end dropped
};

struct RecordToken {
  std::string_view text;  // without its quotes; valid until the next call
  bool quoted = false;
  bool too_long = false;  // longer than kMaxValueLength (a text is cut instead)
  long line = 0;          // the line the value starts on, from 1
};

class RecordLexer {
 public:
  // Fills `buf` with up to `room` further bytes of the file and returns how
  // many, 0 at its end. A read error is thrown from here, never taken for
  // the end (an earlier record would pass for the last one).
  using Source = std::function<std::size_t(char* buf, std::size_t room)>;
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit RecordLexer(Source source, std::size_t buffer_size = kBufferSize);

  // Blanks and line ends passed over; true at the end of the file or at the
  // mark, where no value follows.
  bool at_end() {
    if (pos_ < len_) {
      const char c = buf_[pos_];
      if (c != kEofMark && !is_record_blank(c) && !is_line_end(c)) return false;  // a value
    }
    return skip_to_value();
  }
  // The next value, kept until the next call. Call only where at_end() is
  // false.
  const RecordToken& next(ValueForm form = ValueForm::Number);
  const RecordToken& last() const { return token_; }  // the value taken last
  // Takes the whole line standing in the bytes read so far at the reading
  // place, when `accept` takes its text (without its line end): true with
  // `line` set, valid until the next call. Nothing is taken otherwise, nor
  // when the line runs on past those bytes. Call only where at_end() is
  // false.
  bool take_line_if(const std::function<bool(std::string_view)>& accept, std::string_view& line);
  // The bytes read so far from the reading place on (none at the mark), for a
  // reader that takes whole lines of them at once with take_lines.
  std::string_view buffered() const {
    if (mark_ || pos_ >= len_) return {};
    return {buf_.get() + pos_, len_ - pos_};
  }
  // Takes the first `bytes` of buffered(): `lines` whole lines, the last
  // ended by its LF. Call only where at_end() is false.
  void take_lines(std::size_t bytes, long lines) {
    settle_line();
    pos_ += bytes;
    line_ += lines;
  }
  // Passes over the rest of a value whose start was taken elsewhere, and the
  // separator after it.
  void skip_rest_of_value();
  // For a reader that copies lines as they stand: the next line without its
  // line end into `line`, and that line end into `end` (LF, CR LF, CR alone,
  // or CRs then LF, as lines are counted here; empty for a last line that
  // has none). False at the end of the file or at the mark, where no line
  // follows.
  bool next_line(std::string& line, std::string& end);

  // Reading stopped at an end-of-file mark.
  bool at_mark() const { return mark_; }
  long mark_line() const { return mark_line_; }
  // After the mark: whether values stand behind it. The rest of the file is
  // read once, on the first call.
  bool values_behind_mark();
  // The line the next byte stands on, from 1.
  long line() const { return line_ + pending_cr_; }
  // Bytes taken from the file so far, up to where reading stands.
  std::uint64_t offset() const { return consumed_ - (len_ - pos_); }
  // Nothing more is read: the rest of the file was taken by other means.
  void stop() { ended_ = true, pos_ = len_; }

 private:
  // The next byte without taking it; -1 at the end or at the mark.
  int peek() {
    if (pos_ < len_ && buf_[pos_] != kEofMark) return static_cast<unsigned char>(buf_[pos_]);
    return peek_slow();
  }
  int peek_slow();
  bool skip_to_value();
  void take();  // one byte, counting line ends
  void settle_line() {
    line_ += pending_cr_;
    pending_cr_ = 0;
  }
  void end_value();
  void skip_to_separator();

  Source source_;
  std::size_t size_;
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t consumed_ = 0;
  bool ended_ = false;
  bool mark_ = false;
  long mark_line_ = 0;
  int behind_mark_ = -1;  // not yet looked at
  long line_ = 1;
  long pending_cr_ = 0;  // CRs not yet known to stand in front of an LF
  long bare_crs_ = 0;    // empty lines next_line has yet to give, each ended by a CR alone
  std::string text_;
  RecordToken token_;
};

}  // namespace qv

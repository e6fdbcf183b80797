// The values of a record file, a buffer at a time: memory stays the same for
// any length of file.
#include "console/records/record_lexer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv {

bool holds_values(std::string_view bytes) {
  return !std::all_of(bytes.begin(), bytes.end(), is_filler);
}

void RecordsEnd::feed(std::string_view bytes) {
  if (!marked_) {
    const std::size_t mark = bytes.find(kEofMark);
    const std::string_view records = bytes.substr(0, mark);
    if (!records.empty()) ends_line_ = is_line_end(records.back());
    end_ += records.size();
    if (mark == std::string_view::npos) return;
    marked_ = true;
    bytes.remove_prefix(mark);
  }
  values_behind_ = values_behind_ || holds_values(bytes);
  behind_.append(bytes);
}

RecordLexer::RecordLexer(Source source, std::size_t buffer_size)
    : source_(std::move(source)), size_(std::max<std::size_t>(buffer_size, 1)) {}

int RecordLexer::peek_slow() {
  if (pos_ == len_) {
    if (ended_) return -1;
    if (!buf_) buf_.reset(new char[size_]);
    pos_ = 0;
    len_ = 0;
    const std::size_t got = source_(buf_.get(), size_);
    if (got == 0) {
      ended_ = true;
      return -1;
    }
    len_ = got;
    consumed_ += len_;
    if (buf_[0] != kEofMark) return static_cast<unsigned char>(buf_[0]);
  }
  // At the mark: reading ends here, the mark itself stays in the buffer for
  // the look behind it.
  if (!mark_) {
    settle_line();
    mark_ = true;
    mark_line_ = line_;
  }
  return -1;
}

void RecordLexer::take() {
  const char c = buf_[pos_++];
  if (c == '\n') {
    ++line_;
    pending_cr_ = 0;
  } else if (c == '\r') {
    ++pending_cr_;
  } else if (pending_cr_ != 0) {
    settle_line();
  }
}

bool RecordLexer::values_behind_mark() {
  if (!mark_) return false;
  if (behind_mark_ < 0) {
    bool found = holds_values(std::string_view(buf_.get() + pos_, len_ - pos_));
    pos_ = len_;
    while (!found && !ended_) {
      const std::size_t got = source_(buf_.get(), size_);
      if (got == 0) break;
      consumed_ += got;
      found = holds_values(std::string_view(buf_.get(), got));
    }
    ended_ = true;
    behind_mark_ = found ? 1 : 0;
  }
  return behind_mark_ == 1;
}

bool RecordLexer::skip_to_value() {
  for (;;) {
    const int c = peek();
    if (c < 0) return true;
    if (!is_record_blank(static_cast<char>(c)) && !is_line_end(static_cast<char>(c))) return false;
    take();
  }
}

// After a value: blanks, then at most one comma or one line end.
void RecordLexer::end_value() {
  int c = peek();
  while (c == ' ' || c == '\t') {
    take();
    c = peek();
  }
  if (c == ',' || c == '\n') {
    take();
  } else if (c == '\r') {
    take();
    if (peek() == '\n') take();
  }
}

// The rest of an over-long value, to a comma or a line end, and that
// separator.
void RecordLexer::skip_to_separator() {
  for (int c = peek(); c >= 0 && c != ',' && !is_line_end(static_cast<char>(c)); c = peek()) take();
  end_value();
}

const RecordToken& RecordLexer::next(ValueForm form) {
  RecordToken& t = token_;
  t.quoted = false;
  t.too_long = false;
  settle_line();
  t.line = line_;
  text_.clear();
  if (peek() == '"') {
    t.quoted = true;
    take();
    for (int c = peek(); c >= 0; c = peek()) {
      take();
      if (c == '"') break;
      if (text_.size() < kMaxValueLength) {
        text_.push_back(static_cast<char>(c));
      } else {
        t.too_long = true;
      }
    }
    if (t.too_long) {
      skip_to_separator();
      t.text = text_;
      return t;
    }
  } else if (form == ValueForm::Text) {
    // Cut at the longest length rather than refused: a text is shown, not
    // converted.
    for (int c = peek(); c >= 0 && c != ',' && !is_line_end(static_cast<char>(c)); c = peek()) {
      if (text_.size() < kMaxValueLength) text_.push_back(static_cast<char>(c));
      take();
    }
    text_.erase(text_.find_last_not_of(" \t") + 1);
  } else {
    // A number runs to a comma, a line end or a blank: taken a buffer's
    // stretch at a time, as it holds no line end.
    while (peek() >= 0) {
      const char* begin = buf_.get() + pos_;
      const char* end = buf_.get() + len_;
      const char* stop = begin;
      while (stop < end && *stop != ',' && *stop != '\r' && *stop != '\n' && *stop != ' ' &&
             *stop != '\t' && *stop != kEofMark) {
        ++stop;
      }
      const auto n = static_cast<std::size_t>(stop - begin);
      const std::size_t room = kMaxValueLength - std::min(kMaxValueLength, text_.size());
      text_.append(begin, std::min(n, room));
      t.too_long = t.too_long || n > room;
      pos_ += n;
      if (stop < end) break;  // the separator or the mark is left for peek()
    }
    if (t.too_long) {
      // The rest of it dropped so memory stays bounded.
      skip_to_separator();
      t.text = text_;
      return t;
    }
  }
  end_value();
  t.text = text_;
  return t;
}

void RecordLexer::skip_rest_of_value() {
  for (int c = peek(); c >= 0 && c != ',' && !is_line_end(static_cast<char>(c)) &&
                       !is_record_blank(static_cast<char>(c));
       c = peek()) {
    take();
  }
  end_value();
}

namespace {

// Where the text of a line standing at `from` ends within [from, stretch):
// at its first line end or mark, or at `stretch`. Every byte above the
// mark's code is text: eight at a time while none of them is below it (a
// byte of 128 or more stops the run too, and is then looked at alone), then
// one by one.
const char* text_end(const char* from, const char* stretch) {
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  const char* stop = from;
  while (stretch - stop >= 8) {
    std::uint64_t w;
    std::memcpy(&w, stop, sizeof w);
    if (((w - kEach * (kEofMark + 1)) & ~w & (kEach * 0x80)) != 0) break;
    stop += 8;
  }
  while (stop < stretch && (static_cast<unsigned char>(*stop) > kEofMark ||
                            (!is_line_end(*stop) && *stop != kEofMark))) {
    ++stop;
  }
  return stop;
}

}  // namespace

bool RecordLexer::next_line(std::string& line, std::string& end) {
  line.clear();
  end.clear();
  if (bare_crs_ > 0) {
    --bare_crs_;
    end.assign(1, '\r');
    return true;
  }
  // The usual line: whole in the buffer, ended by LF or CR LF.
  if (pos_ < len_ && pending_cr_ == 0) {
    const char* const begin = buf_.get() + pos_;
    const char* const stretch = buf_.get() + len_;
    const char* const stop = text_end(begin, stretch);
    const std::size_t crs = stop < stretch && *stop == '\r' ? 1 : 0;
    if (stop + crs < stretch && stop[crs] == '\n') {
      line.assign(begin, stop);
      end.assign(stop, crs + 1);
      pos_ += static_cast<std::size_t>(stop - begin) + crs + 1;
      ++line_;
      return true;
    }
  }
  int c = peek();
  if (c < 0) return false;
  // The line's text a buffer's stretch at a time, to its line end.
  while (c >= 0 && !is_line_end(static_cast<char>(c))) {
    const char* begin = buf_.get() + pos_;
    const char* stop = text_end(begin, buf_.get() + len_);
    line.append(begin, static_cast<std::size_t>(stop - begin));
    settle_line();
    pos_ += static_cast<std::size_t>(stop - begin);
    c = peek();
  }
  if (c < 0) return true;  // a last line without its line end
  // CRs then LF end one line; CRs followed by anything else end as many.
  long crs = 0;
  while (c == '\r') {
    take();
    ++crs;
    c = peek();
  }
  if (c == '\n') {
    take();
    end.assign(static_cast<std::size_t>(crs), '\r');
    end += '\n';
  } else {
    end.assign(1, '\r');
    bare_crs_ = crs - 1;
  }
  return true;
}

bool RecordLexer::take_line_if(const std::function<bool(std::string_view)>& accept,
                               std::string_view& line) {
  if (mark_ || pos_ >= len_) return false;
  const char* const begin = buf_.get() + pos_;
  const void* nl = std::memchr(begin, '\n', len_ - pos_);
  if (!nl) return false;
  const char* end = static_cast<const char*>(nl);
  const char* const next = end + 1;
  if (end > begin && end[-1] == '\r') --end;
  const std::string_view text(begin, static_cast<std::size_t>(end - begin));
  if (!accept(text)) return false;
  settle_line();
  line = text;
  pos_ += static_cast<std::size_t>(next - begin);
  ++line_;
  return true;
}

}  // namespace qv

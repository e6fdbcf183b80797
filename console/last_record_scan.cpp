// The one-pass search for the last record of a text record file.
//
// How values are taken (the rules of the record-by-record read): blanks and
// line ends in front of a value are skipped; a value ends at a comma, a line
// end, a blank or the end of the file; after a value, blanks and then at most
// one comma or one line end are passed over. A comma met where a value
// should start is an empty value, which reads as 0. A value in double quotes
// is a text and never a number. Reading stops at an end-of-file mark.
//
// Because every failure but one is a value that is not a number, the outcome
// does not depend on where in the file the first bad value stands: any bad
// value fails the file, otherwise a value count that is not a whole number of
// records means the last record is cut short. So the fast method only has to
// count the values and check each one, and find the last record's values at
// the end.
//
// The fast method takes 64 bytes at a time as bit masks (one bit a byte) as
// long as the file holds only digits, points, signs, commas and line ends,
// and short values; the first block with anything else hands the whole file
// to the exact method, which goes value by value.
#include "console/last_record_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/number_format.h"
#include "console/record_lexer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kBlock = 64;
constexpr std::size_t kMaxCount = kMaxScanValues;

// The bytes of a file up to its end or its end-of-file mark, a chunk at a time.
class ChunkReader {
 public:
  ChunkReader(const ReadAt& read_at, std::uint64_t from, std::uint64_t limit)
      : read_at_(read_at), offset_(from), limit_(limit) {}

  // Reads the next chunk into buf; returns its size, 0 at the end.
  std::size_t next(char* buf, std::size_t room) {
    if (ended_ || offset_ >= limit_) return 0;
    const std::uint64_t left = limit_ - offset_;
    std::size_t n =
        read_at_(offset_, buf, static_cast<std::size_t>(std::min<std::uint64_t>(room, left)));
    if (n == 0) {
      ended_ = true;
      return 0;
    }
    if (const void* mark = std::memchr(buf, kEofMark, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(mark) - buf);
      ended_ = true;
    }
    offset_ += n;
    return n;
  }
  std::uint64_t offset() const { return offset_; }

 private:
  const ReadAt& read_at_;
  std::uint64_t offset_;
  std::uint64_t limit_;
  bool ended_ = false;
};

// The exact method: the values one by one as the lexer takes them, keeping
// the last `count` of them. `inside_value`: the bytes start in the middle of
// a value already counted (the fast method hands over its last record this
// way).
ScanOutcome scan_exact(const ReadAt& read_at, std::span<float> values, std::uint64_t from,
                       std::uint64_t limit, std::uint64_t values_before, bool inside_value) {
  const std::size_t count = values.size();
  ChunkReader reader(read_at, from, limit);
  RecordLexer lexer([&](char* out, std::size_t room) { return reader.next(out, room); }, kChunk);
  if (inside_value) lexer.skip_rest_of_value();
  std::array<float, kMaxCount> ring{};
  std::uint64_t seen = values_before;
  while (!lexer.at_end()) {
    const RecordToken& t = lexer.next(ValueForm::Number);
    if (t.quoted || t.too_long) return ScanOutcome::BadValue;  // a text is never a number
    const std::optional<float> v = parse_file_number(t.text);
    if (!v) return ScanOutcome::BadValue;
    ring[seen % count] = *v;
    ++seen;
  }
  if (seen == 0) return ScanOutcome::NoRecord;
  if (seen % count != 0) return ScanOutcome::CutShort;
  // The ring holds the last `count` values; the oldest is at seen % count.
  for (std::size_t i = 0; i < count; ++i) values[i] = ring[(seen + i) % count];
  return ScanOutcome::Found;
}

// One bit per byte of a 64-byte block, bit i for byte i.
struct BlockMasks {
  std::uint64_t digit, point, comma, line_end, sign, other;
};

BlockMasks classify(const char* p) {
  BlockMasks m{};
#if defined(__SSE2__)
  const __m128i zero_char = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i x = _mm_sub_epi8(v, zero_char);
    const auto bits = [&](__m128i eq) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << (16 * i);
    };
    m.digit |= bits(_mm_cmpeq_epi8(_mm_min_epu8(x, nine), x));
    m.point |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    m.comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    m.line_end |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    m.sign |= bits(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('+'))));
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    const char c = p[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c >= '0' && c <= '9') m.digit |= bit;
    if (c == '.') m.point |= bit;
    if (c == ',') m.comma |= bit;
    if (c == '\r' || c == '\n') m.line_end |= bit;
    if (c == '-' || c == '+') m.sign |= bit;
  }
#endif
  m.other = ~(m.digit | m.point | m.comma | m.line_end | m.sign);
  return m;
}

// Adds with the carry out of bit 63.
std::uint64_t add_carry(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
  std::uint64_t sum = 0;
  carry |= __builtin_add_overflow(a, b, &sum) ? 1 : 0;
  return sum;
}

// The fast method's state between blocks, and the block starts it may hand
// the last record over from.
class FastScanner {
 public:
  enum class Verdict { Go, Bad, Unsure };

  explicit FastScanner(std::size_t count) : count_(count) {}

  Verdict block(const char* p, std::uint64_t offset) {
    const BlockMasks m = classify(p);
    if (m.other) return Verdict::Unsure;  // blanks, quotes, exponents, letters...
    const std::uint64_t sep = m.comma | m.line_end;
    const std::uint64_t val = ~sep;  // bytes inside values
    const std::uint64_t after_val = (val << 1) | in_value_;
    const std::uint64_t starts = val & ~after_val;
    const std::uint64_t empties = m.comma & ~after_val;  // a comma where a value should start

    // A value of figures shorter than 32 bytes always fits a float (at most
    // 31 digits); a longer one holds 16 bytes in a row within one block, and
    // any value that long is left to the exact method.
    std::uint64_t run = val & (val >> 1);
    run &= run >> 2;
    run &= run >> 4;
    run &= run >> 8;
    if (run) return Verdict::Unsure;

    // A sign only as a value's first byte.
    if (m.sign & ~starts) return Verdict::Bad;
    // At most one point in a value: from each point, a carry runs through the
    // value's other bytes and lands on the next point or separator.
    const std::uint64_t plain = val & ~m.point;
    std::uint64_t point_carry = m.point >> 63;
    const std::uint64_t landed_p =
        add_carry(add_carry(plain, m.point << 1, point_carry), point_in_value_, point_carry) &
        ~plain;
    if (landed_p & m.point) return Verdict::Bad;
    // At least one digit in a value: from each value start, a carry runs
    // through points and signs and must land on a digit, not a separator.
    const std::uint64_t no_digit = val & ~m.digit;
    std::uint64_t digit_carry = 0;
    const std::uint64_t landed_d =
        add_carry(add_carry(no_digit, starts & no_digit, digit_carry), no_digit_yet_, digit_carry) &
        ~no_digit;
    if (landed_d & sep) return Verdict::Bad;

    const std::uint64_t here = static_cast<std::uint64_t>(std::popcount(starts)) +
                               static_cast<std::uint64_t>(std::popcount(empties));
    if (here > 0) {
      marks_[next_mark_ % marks_.size()] = {offset, values_, in_value_ != 0};
      ++next_mark_;
    }
    values_ += here;
    in_value_ = val >> 63;
    point_in_value_ = point_carry;
    no_digit_yet_ = digit_carry;
    return Verdict::Go;
  }

  std::uint64_t values() const { return values_; }

  // A block start from which the last `count` values can be read again: the
  // latest one with at least `count` values starting at or after it.
  struct Mark {
    std::uint64_t offset = 0;
    std::uint64_t values_before = 0;
    bool inside_value = false;
  };
  Mark last_record_mark() const {
    const std::size_t kept = std::min<std::size_t>(next_mark_, marks_.size());
    for (std::size_t i = 1; i <= kept; ++i) {
      const Mark& m = marks_[(next_mark_ - i) % marks_.size()];
      if (m.values_before + count_ <= values_) return m;
    }
    return {};
  }

 private:
  std::size_t count_;
  std::uint64_t values_ = 0;
  std::uint64_t in_value_ = 0;        // the last byte was inside a value
  std::uint64_t point_in_value_ = 0;  // ... which already holds a point
  std::uint64_t no_digit_yet_ = 0;    // ... which holds no digit yet
  // Every block that starts a value is a mark; count + 1 of them always
  // reach back to the last record's first value.
  std::array<Mark, kMaxCount + 1> marks_{};
  std::size_t next_mark_ = 0;
};

// The records up to the end of the file or its first end-of-file mark.
ScanOutcome scan_to_mark(const ReadAt& read_at, std::span<float> values, ScanMethod method) {
  const std::size_t count = values.size();
  if (count == 0 || count > kMaxCount) return ScanOutcome::BadValue;
  constexpr std::uint64_t kWhole = ~std::uint64_t{0};
  // Room for a short block carried over from the chunk before.
  std::unique_ptr<char[]> buf(new char[kChunk + kBlock]);
  if (method == ScanMethod::Exact) return scan_exact(read_at, values, 0, kWhole, 0, false);

  FastScanner fast(count);
  ChunkReader reader(read_at, 0, kWhole);
  std::size_t carried = 0;  // bytes of a block not yet taken, at the front of buf
  std::uint64_t base = 0;   // file offset of buf[0]
  for (;;) {
    const std::size_t n = reader.next(buf.get() + carried, kChunk);
    std::size_t have = carried + n;
    if (n == 0) {
      // The last, short block, filled out with line ends; one more block of
      // line ends when there is none, so that a last value is checked too.
      std::memset(buf.get() + have, '\n', kBlock - have);
      have = kBlock;
    }
    std::size_t at = 0;
    for (; at + kBlock <= have; at += kBlock) {
      const FastScanner::Verdict v = fast.block(buf.get() + at, base + at);
      if (v == FastScanner::Verdict::Bad) return ScanOutcome::BadValue;
      if (v == FastScanner::Verdict::Unsure) {
        return scan_exact(read_at, values, 0, kWhole, 0, false);
      }
    }
    if (n == 0) break;
    carried = have - at;
    std::memmove(buf.get(), buf.get() + at, carried);
    base += at;
  }

  const std::uint64_t total = fast.values();
  if (total == 0) return ScanOutcome::NoRecord;
  if (total % count != 0) return ScanOutcome::CutShort;
  const FastScanner::Mark from = fast.last_record_mark();
  return scan_exact(read_at, values, from.offset, reader.offset(), from.values_before,
                    from.inside_value);
}

}  // namespace

bool values_from(const ReadAt& read_at, std::uint64_t offset) {
  std::array<char, 4096> buf;
  for (;;) {
    const std::size_t got = read_at(offset, buf.data(), buf.size());
    if (got == 0) return false;
    if (holds_values(std::string_view(buf.data(), got))) return true;
    offset += got;
  }
}

ScanOutcome scan_last_record(const ReadAt& read_at, std::span<float> values, ScanMethod method) {
  if (values.empty() || values.size() > kMaxCount) return ScanOutcome::BadValue;
  // The reads pass the first end-of-file mark on the way: where it stands
  // is noted, to look behind it once the records are scanned.
  std::optional<std::uint64_t> mark;
  const ReadAt noting = [&](std::uint64_t offset, char* buf, std::size_t n) {
    const std::size_t got = read_at(offset, buf, n);
    if (const void* m = std::memchr(buf, kEofMark, got); m && !mark) {
      mark = offset + static_cast<std::uint64_t>(static_cast<const char*>(m) - buf);
    }
    return got;
  };
  std::array<float, kMaxCount> record{};
  const std::span<float> found(record.data(), values.size());
  const ScanOutcome outcome = scan_to_mark(noting, found, method);
  if (outcome != ScanOutcome::BadValue && mark && values_from(read_at, *mark + 1)) {
    return ScanOutcome::ValuesBehindMark;
  }
  if (outcome == ScanOutcome::Found) std::copy(found.begin(), found.end(), values.begin());
  return outcome;
}

}  // namespace qv

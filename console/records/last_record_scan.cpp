// The one-pass search for the last record of a text record file.
//
// Values are taken as the record lexer takes them (console/records/record_lexer.h),
// for the exact method reads through it; a value in double quotes is a text
// and never a number, and reading stops at an end-of-file mark.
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
// to the exact method, which takes value by value from the lexer.
#include "console/records/last_record_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "console/records/number_format.h"
#include "console/records/record_lexer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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
      at_mark_ = true;
    }
    offset_ += n;
    return n;
  }
  std::uint64_t offset() const { return offset_; }
  // Whether reading stopped at an end-of-file mark, which then stands at offset().
  bool at_mark() const { return at_mark_; }

 private:
  const ReadAt& read_at_;
  std::uint64_t offset_;
  std::uint64_t limit_;
  bool ended_ = false;
  bool at_mark_ = false;
};

// Where the first end-of-file mark stands, once a read has met it.
using MarkAt = std::optional<std::uint64_t>;

// The exact method: the values of the stretch [from, limit) taken one by one
// through the record lexer, keeping the last `count` of them.
class ExactScanner {
 public:
  // `inside_value`: the stretch starts in the middle of a value already
  // counted (the fast method hands over its last record this way).
  ExactScanner(const ReadAt& read_at, std::uint64_t from, std::uint64_t limit, std::size_t count,
               std::uint64_t values_before, bool inside_value)
      : from_(from),
        lexer_(
            [&read_at, offset = from, limit](char* buf, std::size_t room) mutable -> std::size_t {
              if (offset >= limit) return 0;
              const auto n =
                  static_cast<std::size_t>(std::min<std::uint64_t>(room, limit - offset));
              const std::size_t got = read_at(offset, buf, n);
              offset += got;
              return got;
            },
            // A short stretch (the hand-over of a last record) needs no
            // more room than it holds.
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - from))),
        count_(count),
        values_(values_before),
        inside_value_(inside_value) {}

  // Hands every whole record from the `from`-th value on to `each`, as soon
  // as its last value is read.
  void hand_over(const RecordSink* each, std::uint64_t from) {
    each_ = each;
    hand_from_ = from;
  }
  std::uint64_t values() const { return values_; }
  // Where the end-of-file mark stands, when reading stopped at one.
  MarkAt mark() const {
    if (!lexer_.at_mark()) return std::nullopt;
    return from_ + lexer_.offset();
  }

  // Reads the stretch to its end or its mark; `values` is set when Found.
  ScanOutcome scan(std::span<float> values) {
    if (inside_value_) lexer_.skip_rest_of_value();
    while (!lexer_.at_end()) {
      const RecordToken& t = lexer_.next();
      if (t.quoted || t.too_long) return ScanOutcome::BadValue;  // a text is never a number
      if (t.text.empty()) {
        keep(0.0f);  // an empty value
        continue;
      }
      const std::optional<float> v = parse_file_number(t.text);
      if (!v) return ScanOutcome::BadValue;
      keep(*v);
    }
    if (values_ == 0) return ScanOutcome::NoRecord;
    if (values_ % count_ != 0) return ScanOutcome::CutShort;
    // The ring holds the last `count` values; the oldest is at values_ % count.
    for (std::size_t i = 0; i < count_; ++i) values[i] = ring_[(values_ + i) % count_];
    return ScanOutcome::Found;
  }

 private:
  void keep(float v) {
    ring_[values_ % count_] = v;
    ++values_;
    if (each_ && values_ % count_ == 0 && values_ - count_ >= hand_from_) {
      (*each_)(std::span<const float>(ring_.data(), count_));
    }
  }

  std::uint64_t from_;
  RecordLexer lexer_;
  std::size_t count_;
  std::uint64_t values_;
  bool inside_value_;
  std::array<float, kMaxCount> ring_{};
  const RecordSink* each_ = nullptr;
  std::uint64_t hand_from_ = 0;
};

// What an exact scan tells besides its outcome, and whom it hands records to.
struct ExactExtras {
  std::uint64_t* total = nullptr;  // the values counted in all
  const RecordSink* each = nullptr;
  std::uint64_t hand_from = 0;  // the first value of the records handed over
};

ScanOutcome scan_exact(const ReadAt& read_at, std::span<float> values, std::uint64_t from,
                       std::uint64_t limit, std::uint64_t values_before, bool inside_value,
                       MarkAt& mark, ExactExtras extras = {}) {
  ExactScanner scanner(read_at, from, limit, values.size(), values_before, inside_value);
  scanner.hand_over(extras.each, extras.hand_from);
  const ScanOutcome outcome = scanner.scan(values);
  if (outcome == ScanOutcome::BadValue) return outcome;
  if (!mark) mark = scanner.mark();
  if (extras.total) *extras.total = scanner.values();
  return outcome;
}

// The byte classes of the block loop, a byte at a time; the vector forms
// below compute the same masks with these bytes. A byte in none of them (a
// blank, the end-of-file mark, a quote, a letter) hands the file to the
// exact method, so the grammar's own bytes are never taken apart here.
inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
enum ByteClass : unsigned { kDigit = 1, kPoint = 2, kComma = 4, kLineEnd = 8, kSign = 16 };
constexpr unsigned byte_class(char c) {
  if (c >= '0' && c <= '9') return kDigit;
  if (c == '.') return kPoint;
  if (c == ',') return kComma;
  if (is_line_end(c)) return kLineEnd;
  if (c == '-' || c == '+') return kSign;
  return 0;
}
constexpr bool classes_follow_the_lexer() {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    if (is_line_end(c) != (c == kCr || c == kLf)) return false;
    if ((is_filler(c) && !is_line_end(c)) || c == '"') {
      if (byte_class(c) != 0) return false;
    }
  }
  return true;
}
static_assert(classes_follow_the_lexer(),
              "the block loop's line ends are the lexer's, and it leaves blanks, marks and "
              "quotes to the exact method");
// A value the block loop takes is shorter than 32 bytes (a longer one holds
// 16 bytes in a row within one block), so never one the lexer refuses.
static_assert(kMaxValueLength >= 31);

// One bit per byte of a 64-byte block, bit i for byte i.
struct BlockMasks {
  std::uint64_t digit, point, comma, line_end, sign, other;
};

// 16 bytes at a time, with the instructions every x86-64 processor has.
inline BlockMasks classify_portable(const char* p) {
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
    m.line_end |= bits(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)), _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf))));
    m.sign |= bits(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('+'))));
  }
#else
  for (std::size_t i = 0; i < kBlock; ++i) {
    const unsigned cls = byte_class(p[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (cls == kDigit) m.digit |= bit;
    if (cls == kPoint) m.point |= bit;
    if (cls == kComma) m.comma |= bit;
    if (cls == kLineEnd) m.line_end |= bit;
    if (cls == kSign) m.sign |= bit;
  }
#endif
  m.other = ~(m.digit | m.point | m.comma | m.line_end | m.sign);
  return m;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_SCAN_AVX2 1
// 32 bytes at a time, on processors with AVX2. Called only where the
// processor has been asked.
__attribute__((target("avx2"))) inline std::uint64_t mask_avx2(__m256i lo, __m256i hi) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lo)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hi))) << 32;
}

__attribute__((target("avx2"))) inline BlockMasks classify_avx2(const char* p) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const __m256i zero_char = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i xl = _mm256_sub_epi8(lo, zero_char);
  const __m256i xh = _mm256_sub_epi8(hi, zero_char);
  BlockMasks m{};
  m.digit = mask_avx2(_mm256_cmpeq_epi8(_mm256_min_epu8(xl, nine), xl),
                      _mm256_cmpeq_epi8(_mm256_min_epu8(xh, nine), xh));
  const __m256i point = _mm256_set1_epi8('.');
  m.point = mask_avx2(_mm256_cmpeq_epi8(lo, point), _mm256_cmpeq_epi8(hi, point));
  const __m256i comma = _mm256_set1_epi8(',');
  m.comma = mask_avx2(_mm256_cmpeq_epi8(lo, comma), _mm256_cmpeq_epi8(hi, comma));
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i lf = _mm256_set1_epi8(kLf);
  m.line_end = mask_avx2(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf)),
                         _mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf)));
  const __m256i minus = _mm256_set1_epi8('-');
  const __m256i plus = _mm256_set1_epi8('+');
  m.sign = mask_avx2(_mm256_or_si256(_mm256_cmpeq_epi8(lo, minus), _mm256_cmpeq_epi8(lo, plus)),
                     _mm256_or_si256(_mm256_cmpeq_epi8(hi, minus), _mm256_cmpeq_epi8(hi, plus)));
  m.other = ~(m.digit | m.point | m.comma | m.line_end | m.sign);
  return m;
}
#endif

// Adds with the carry out of bit 63.
inline std::uint64_t add_carry(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
  std::uint64_t sum = 0;
  carry |= __builtin_add_overflow(a, b, &sum) ? 1 : 0;
  return sum;
}

using Classify = BlockMasks (*)(const char*);

// The fast method's state between blocks, and the block starts it may hand
// the last record over from. At a line end it holds nothing of the values
// before it, so a file may be scanned in parts that start behind line ends.
class FastScanner {
 public:
  enum class Verdict { Go, Bad, Unsure };

  explicit FastScanner(std::size_t count) : count_(count) {}

  template <Classify classify>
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

  // A block start from which values can be read again: the latest one with
  // at least `wanted` values starting at or after it.
  struct Mark {
    std::uint64_t offset = 0;
    std::uint64_t values_before = 0;
    bool inside_value = false;
  };
  Mark mark_before_last(std::uint64_t wanted) const {
    const std::size_t kept = std::min<std::size_t>(next_mark_, marks_.size());
    for (std::size_t i = 1; i <= kept; ++i) {
      const Mark& m = marks_[(next_mark_ - i) % marks_.size()];
      if (m.values_before + wanted <= values_) return m;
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

// What the fast method found in one stretch of the file.
struct Stretch {
  explicit Stretch(std::size_t count) : scanner(count) {}
  FastScanner::Verdict verdict = FastScanner::Verdict::Go;  // Go: every block taken
  FastScanner scanner;
  std::uint64_t end = 0;  // where its reading stopped: its end, or a mark
  bool at_mark = false;
  // The scan may stop once more values than this have started.
  std::uint64_t stop_after = ~std::uint64_t{0};
};

// The stretch [from, limit) a block at a time, `buf` holding a chunk and a
// block; its last, short block filled out with line ends, and one more block
// of them when there is none, so that a last value is checked too.
template <Classify classify>
void scan_stretch(const ReadAt& read_at, std::uint64_t from, std::uint64_t limit, char* buf,
                  Stretch& stretch) {
  ChunkReader reader(read_at, from, limit);
  std::size_t carried = 0;    // bytes of a block not yet taken, at the front of buf
  std::uint64_t base = from;  // file offset of buf[0]
  for (;;) {
    const std::size_t n = reader.next(buf + carried, kChunk);
    std::size_t have = carried + n;
    if (n == 0) {
      std::memset(buf + have, kLf, kBlock - have);
      have = kBlock;
    }
    std::size_t at = 0;
    for (; at + kBlock <= have; at += kBlock) {
      const FastScanner::Verdict v = stretch.scanner.block<classify>(buf + at, base + at);
      if (v != FastScanner::Verdict::Go) {
        stretch.verdict = v;
        return;
      }
      if (stretch.scanner.values() > stretch.stop_after) return;
    }
    if (n == 0) break;
    carried = have - at;
    std::memmove(buf, buf + at, carried);
    base += at;
  }
  stretch.end = reader.offset();
  stretch.at_mark = reader.at_mark();
}

using StretchScan = void (*)(const ReadAt&, std::uint64_t, std::uint64_t, char*, Stretch&);

void scan_stretch_portable(const ReadAt& read_at, std::uint64_t from, std::uint64_t limit,
                           char* buf, Stretch& stretch) {
  scan_stretch<classify_portable>(read_at, from, limit, buf, stretch);
}

#if defined(QV_SCAN_AVX2)
// The same loop compiled for processors with AVX2 and the population count
// instruction, everything in it inlined so that both are used throughout.
__attribute__((target("avx2,popcnt,bmi,bmi2"), flatten)) void scan_stretch_avx2(
    const ReadAt& read_at, std::uint64_t from, std::uint64_t limit, char* buf, Stretch& stretch) {
  scan_stretch<classify_avx2>(read_at, from, limit, buf, stretch);
}
#endif

// The block loop for this processor: the portable one unless it has AVX2
// and the population count instruction (asked once, at the first scan).
StretchScan stretch_scan(ScanMethod method) {
#if defined(QV_SCAN_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  if (method == ScanMethod::Fast && avx2) return scan_stretch_avx2;
#else
  (void)method;
#endif
  return scan_stretch_portable;
}

// Where a file of at least kSplitScanBytes may be cut in two for the fast
// method: behind the first line end from about its middle. 0 for a shorter
// file, or when no line end stands within a chunk of the middle. The length
// is found by single-byte reads, doubling and then halving the distance.
std::uint64_t split_point(const ReadAt& read_at, char* buf) {
  const auto has_byte = [&](std::uint64_t at) { return read_at(at, buf, 1) == 1; };
  if (!has_byte(kSplitScanBytes)) return 0;
  std::uint64_t lo = kSplitScanBytes;  // a byte stands here
  std::uint64_t hi = 2 * lo;           // ... and here none, once the doubling stops
  while (has_byte(hi)) {
    lo = hi;
    hi *= 2;
  }
  for (int i = 0; i < 6; ++i) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (has_byte(mid) ? lo : hi) = mid;
  }
  const std::uint64_t middle = lo / 2;
  std::size_t got = 0;
  while (got < kChunk) {
    const std::size_t n = read_at(middle + got, buf + got, kChunk - got);
    if (n == 0) break;
    got += n;
  }
  const void* line_end = std::memchr(buf, kLf, got);
  if (!line_end) return 0;
  return middle + static_cast<std::uint64_t>(static_cast<const char*>(line_end) - buf) + 1;
}

// The records up to the end of the file or its first end-of-file mark, whose
// place is noted in `mark`.
ScanOutcome scan_to_mark(const ReadAt& read_at, std::span<float> values, ScanMethod method,
                         MarkAt& mark, std::uint64_t* total_values = nullptr) {
  const ExactExtras extras{total_values};
  const std::size_t count = values.size();
  if (count == 0 || count > kMaxCount) return ScanOutcome::BadValue;
  constexpr std::uint64_t kWhole = ~std::uint64_t{0};
  if (method == ScanMethod::Exact)
    return scan_exact(read_at, values, 0, kWhole, 0, false, mark, extras);
  // Room for a short block carried over from the chunk before.
  std::unique_ptr<char[]> buf(new char[kChunk + kBlock]);

  // A long file in two parts at once, the second from behind a line end;
  // what the second part holds counts only when the first reaches it.
  const StretchScan scan = stretch_scan(method);
  const std::uint64_t split = split_point(read_at, buf.get());
  Stretch first(count);
  Stretch second(count);
  if (split == 0) {
    scan(read_at, 0, kWhole, buf.get(), first);
  } else {
    std::unique_ptr<char[]> buf2(new char[kChunk + kBlock]);
    std::future<void> later =
        std::async(std::launch::async, [&] { scan(read_at, split, kWhole, buf2.get(), second); });
    scan(read_at, 0, split, buf.get(), first);
    later.get();
  }
  const bool both = split != 0 && first.verdict == FastScanner::Verdict::Go && !first.at_mark;
  const FastScanner::Verdict verdict = both ? second.verdict : first.verdict;
  if (first.verdict == FastScanner::Verdict::Bad || verdict == FastScanner::Verdict::Bad) {
    return ScanOutcome::BadValue;
  }
  if (first.verdict == FastScanner::Verdict::Unsure || verdict == FastScanner::Verdict::Unsure) {
    buf.reset();  // the lexer reads with a buffer of its own
    return scan_exact(read_at, values, 0, kWhole, 0, false, mark, extras);
  }
  const Stretch& last = both ? second : first;
  if (last.at_mark) mark = last.end;

  const std::uint64_t before = both ? first.scanner.values() : 0;  // values of the first part
  const std::uint64_t in_last = last.scanner.values();
  const std::uint64_t total = before + in_last;
  if (total == 0) return ScanOutcome::NoRecord;
  if (total % count != 0) return ScanOutcome::CutShort;
  // The last record's first value: in the last part when it holds a whole
  // record, otherwise in the first.
  FastScanner::Mark from;
  if (in_last >= count) {
    from = last.scanner.mark_before_last(count);
    from.values_before += before;
  } else {
    from = first.scanner.mark_before_last(count - in_last);
  }
  return scan_exact(read_at, values, from.offset, last.end, from.values_before, from.inside_value,
                    mark, extras);
}

// The block start from which the `value`-th value (from 0) of a file with
// no bad value can be read again, by the fast method; none when the file
// holds bytes it leaves to the exact method.
std::optional<FastScanner::Mark> mark_before_value(const ReadAt& read_at, std::size_t count,
                                                   std::uint64_t value, ScanMethod method,
                                                   char* buf) {
  Stretch stretch(count);
  stretch.stop_after = value;
  stretch_scan(method)(read_at, 0, ~std::uint64_t{0}, buf, stretch);
  if (stretch.verdict != FastScanner::Verdict::Go) return std::nullopt;
  return stretch.scanner.mark_before_last(stretch.scanner.values() - value);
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
  // The reads stop at the first end-of-file mark and note where it stands,
  // to look behind it once the records are scanned.
  MarkAt mark;
  std::array<float, kMaxCount> record{};
  const std::span<float> found(record.data(), values.size());
  const ScanOutcome outcome = scan_to_mark(read_at, found, method, mark);
  if (outcome != ScanOutcome::BadValue && mark && values_from(read_at, *mark + 1)) {
    return ScanOutcome::ValuesBehindMark;
  }
  if (outcome == ScanOutcome::Found) std::copy(found.begin(), found.end(), values.begin());
  return outcome;
}

ScanOutcome scan_last_records(const ReadAt& read_at, std::size_t count, std::uint64_t records,
                              const RecordSink& each, ScanMethod method) {
  if (count == 0 || count > kMaxCount) return ScanOutcome::BadValue;
  // First the whole file checked, as for the last record alone, and its
  // values counted; then read again from the block where the wanted records
  // start, every value there converted.
  MarkAt mark;
  std::array<float, kMaxCount> record{};
  const std::span<float> found(record.data(), count);
  std::uint64_t total = 0;
  ScanOutcome outcome = scan_to_mark(read_at, found, method, mark, &total);
  if (outcome != ScanOutcome::BadValue && mark && values_from(read_at, *mark + 1)) {
    return ScanOutcome::ValuesBehindMark;
  }
  if (outcome != ScanOutcome::Found || records == 0) return outcome;
  const std::uint64_t first = total / count > records ? total - records * count : 0;
  const std::uint64_t limit = mark ? *mark : ~std::uint64_t{0};
  std::unique_ptr<char[]> buf(new char[kChunk + kBlock]);
  std::optional<FastScanner::Mark> from;
  if (first > 0 && method != ScanMethod::Exact) {
    from = mark_before_value(read_at, count, first, method, buf.get());
  }
  if (!from) from = FastScanner::Mark{};
  buf.reset();  // the lexer reads with a buffer of its own
  MarkAt again;
  return scan_exact(read_at, found, from->offset, limit, from->values_before, from->inside_value,
                    again, ExactExtras{nullptr, &each, first});
}

namespace {

// One line's values through the record lexer, as a record of `count`
// numbers; false when the line is anything else.
// The first line end (CR or LF) in `held` from `from` on, or npos: a byte
// loop, for the library's search for either of two bytes calls a search of
// its own for every byte.
std::size_t first_line_end(const std::string& held, std::size_t from) {
  for (std::size_t i = from; i < held.size(); ++i) {
    if (held[i] == '\n' || held[i] == '\r') return i;
  }
  return std::string::npos;
}

// The last line end in `held`, or npos.
std::size_t last_line_end(const std::string& held) {
  for (std::size_t i = held.size(); i-- > 0;) {
    if (held[i] == '\n' || held[i] == '\r') return i;
  }
  return std::string::npos;
}

// A line of plain figures with commas between them (no blank, no quote, no
// empty value, none longer than the lexer takes) splits at its commas just
// as the lexer splits it, so its values are converted as the lexer's tokens
// would be, without a lexer of its own: the answer for most lines of a
// daily file. NotPlain leaves the line to the lexer.
enum class PlainLine { Record, NotRecord, NotPlain };

// Whether `token` (figures, points and signs only) is a number of the plain
// form a sign, figures, a point and figures, short enough to be finite: one
// parse_file_number takes for certain.
bool plain_number(std::string_view token) {
  if (token.size() > 38) return false;
  std::size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
  bool figure = false, point = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c >= '0' && c <= '9') {
      figure = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return figure;
}

// `convert` says which values are wanted: the others are only checked to be
// numbers.
PlainLine plain_line_record(std::string_view line, std::size_t count, std::span<float> out,
                            std::uint32_t convert = ~std::uint32_t{0}) {
  std::size_t n = 0;
  std::size_t from = 0;
  bool converted = true;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ',';
    if (c == ',') {
      const std::size_t length = i - from;
      if (length == 0 || length > kMaxValueLength) return PlainLine::NotPlain;
      if (converted && n < count) {
        const std::string_view token = line.substr(from, length);
        if ((convert >> n & 1) == 0 && plain_number(token)) {
          out[n] = 0;
        } else if (const std::optional<float> v = parse_file_number(token)) {
          out[n] = *v;
        } else {
          converted = false;
        }
      }
      ++n;
      from = i + 1;
    } else if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) {
      return PlainLine::NotPlain;
    }
  }
  return converted && n == count ? PlainLine::Record : PlainLine::NotRecord;
}

bool line_record(std::string_view line, std::size_t count, std::span<float> out,
                 std::uint32_t convert = ~std::uint32_t{0}) {
  if (const PlainLine plain = plain_line_record(line, count, out, convert);
      plain != PlainLine::NotPlain) {
    return plain == PlainLine::Record;
  }
  if (line.find('"') != std::string_view::npos || line.find(kEofMark) != std::string_view::npos)
    return false;
  RecordLexer lexer(
      [line, done = false](char* buf, std::size_t room) mutable -> std::size_t {
        if (done) return 0;
        done = true;
        const std::size_t n = std::min(room, line.size());
        std::memcpy(buf, line.data(), n);
        return n;
      },
      line.size() + 1);
  std::size_t n = 0;
  while (!lexer.at_end()) {
    const RecordToken& t = lexer.next();
    if (t.too_long || n == count) return false;
    const std::optional<float> v = t.text.empty() ? 0.0f : parse_file_number(t.text);
    if (!v) return false;
    out[n++] = *v;
  }
  return n == count;
}

}  // namespace

TailOutcome scan_records_from_end(const ReadAt& read_at, std::uint64_t size, std::size_t count,
                                  const TailSink& each) {
  return scan_records_from_end_at(
      read_at, size, count, [&each](std::span<const float> r, std::uint64_t) { return each(r); });
}

TailOutcome scan_records_from_end_at(const ReadAt& read_at, std::uint64_t size, std::size_t count,
                                     const TailSinkAt& each) {
  if (count == 0 || count > kMaxScanValues) return TailOutcome::NotLines;
  std::array<float, kMaxScanValues> record{};
  const std::span<float> values(record.data(), count);
  // `held` is the file's bytes [start, end): whole lines but perhaps the
  // first, which runs on into the bytes before `start`.
  std::string held;
  std::uint64_t start = size;
  bool in_tail = true;  // still in the filler behind the last record
  for (;;) {
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, start));
    if (room > 0) {
      std::string chunk(room, '\0');
      std::size_t got = 0;
      while (got < room) {
        const std::size_t n = read_at(start - room + got, chunk.data() + got, room - got);
        if (n == 0) return TailOutcome::NotLines;  // the file shrank under the reading
        got += n;
      }
      start -= room;
      held.insert(0, chunk);
    }
    // Take whole lines from the end of what is held.
    for (;;) {
      const std::size_t line_end = last_line_end(held);
      if (line_end == std::string::npos && start > 0) break;  // the line runs on
      const std::size_t from = line_end == std::string::npos ? 0 : line_end + 1;
      const std::string_view line(held.data() + from, held.size() - from);
      if (in_tail && holds_values(line) == false) {
        // Filler behind the records (end-of-file marks among it) is passed over.
      } else if (holds_values(line)) {
        in_tail = false;
        if (!line_record(line, count, values)) return TailOutcome::NotLines;
        if (!each(values, start + from)) return TailOutcome::Stopped;
      } else if (line.find(kEofMark) != std::string_view::npos) {
        return TailOutcome::NotLines;  // a mark in front of records: reading stops there
      }
      if (line_end == std::string::npos) return TailOutcome::AtStart;
      held.resize(line_end);
    }
  }
}

TailOutcome scan_records_forward(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size,
                                 std::size_t count, const TailSink& each) {
  return scan_records_forward_at(
      read_at, offset, size, count,
      [&each](std::span<const float> r, std::uint64_t) { return each(r); });
}

TailOutcome scan_records_forward_at(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size,
                                    std::size_t count, const TailSinkAt& each,
                                    std::uint32_t convert) {
  if (count == 0 || count > kMaxScanValues) return TailOutcome::NotLines;
  std::array<float, kMaxScanValues> record{};
  const std::span<float> values(record.data(), count);
  std::string held;  // bytes from `held_at` on: the start of a line
  std::uint64_t held_at = offset;
  std::uint64_t read_to = offset;
  bool marked = false;  // an end-of-file mark met: only filler may follow
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (;;) {
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - read_to));
    if (room > 0) {
      std::size_t got = 0;
      while (got < room) {
        const std::size_t n = read_at(read_to + got, chunk.get() + got, room - got);
        if (n == 0) return TailOutcome::NotLines;  // the file shrank under the reading
        got += n;
      }
      read_to += room;
      held.append(chunk.get(), room);
    }
    const bool at_end = read_to >= size;
    std::size_t from = 0;
    for (;;) {
      const std::size_t line_end = first_line_end(held, from);
      if (line_end == std::string::npos && !at_end) break;  // the line runs on
      const std::size_t to = line_end == std::string::npos ? held.size() : line_end;
      const std::string_view line(held.data() + from, to - from);
      if (holds_values(line)) {
        if (marked || !line_record(line, count, values, convert)) return TailOutcome::NotLines;
        if (!each(values, held_at + from)) return TailOutcome::Stopped;
      } else if (line.find(kEofMark) != std::string_view::npos) {
        marked = true;
      }
      if (line_end == std::string::npos) return TailOutcome::AtStart;
      from = line_end + 1;
    }
    held.erase(0, from);
    held_at += from;
  }
}

std::optional<std::uint64_t> count_record_lines(const ReadAt& read_at, std::uint64_t size) {
  return count_record_lines(read_at, size, 0, nullptr);
}

std::optional<std::uint64_t> count_record_lines(const ReadAt& read_at, std::uint64_t size,
                                                std::uint64_t every,
                                                std::vector<std::uint64_t>* starts) {
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::uint64_t line_at = 0;  // where the line being read starts
  std::uint64_t records = 0;
  bool line_start = true;  // the next byte starts a line (blanks before its value passed)
  bool after_cr = false;   // the byte before was a CR
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
    std::size_t got = 0;
    while (got < room) {
      const std::size_t n = read_at(at + got, chunk.get() + got, room - got);
      if (n == 0) return std::nullopt;  // the file shrank under the reading
      got += n;
    }
    const char* p = chunk.get();
    const char* end = p + room;
    bool marked = false;
    if (const void* mark = std::memchr(p, kEofMark, room)) {
      // Reading stops at an end-of-file mark: only filler may stand behind it.
      end = static_cast<const char*>(mark);
      if (values_from(read_at, at + static_cast<std::uint64_t>(end - p))) return std::nullopt;
      marked = true;
    }
    at += room;
    while (p < end) {
      if (after_cr) {
        if (*p != '\n') return std::nullopt;  // a lone CR ends no line here
        after_cr = false;
      }
      if (line_start) {
        const char c = *p;
        if (is_record_blank(c)) {
          ++p;
          continue;
        }
        line_start = false;
        if (c == '\r' || c == '\n') {
          line_start = true;  // a blank line
          after_cr = c == '\r';
          ++p;
          line_at = at - room + static_cast<std::uint64_t>(p - chunk.get());
          continue;
        }
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) return std::nullopt;
        if (starts && every > 0 && records % every == 0) starts->push_back(line_at);
        ++records;
      }
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      const char* line_end = nl ? static_cast<const char*>(nl) : end;
      // A CR may stand only right before the line end.
      const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(line_end - p));
      if (cr != nullptr && static_cast<const char*>(cr) + 1 != line_end) {
        if (static_cast<const char*>(cr) + 1 != end || nl) return std::nullopt;
        after_cr = true;  // the chunk ends on the CR: its LF is in the next
      }
      if (!nl) break;
      p = line_end + 1;
      line_start = true;
      line_at = at - room + static_cast<std::uint64_t>(p - chunk.get());
    }
    if (marked) break;
  }
  if (after_cr) return std::nullopt;
  return records;
}

}  // namespace qv

// The one-pass search for the last record, held against the console's
// record-by-record read loop: hand-picked files first, then many generated
// ones, each scanned with both methods and with short reads that split the
// 64-byte blocks and the chunks at every kind of place, and read by the
// console's read_to_last_record.
#include "console/records/last_record_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

// Marks a slot that nothing has written. Any float that no scan leaves in all seven slots would
// do; a single value of -99 in a file does no harm, because the test for "no record" asks for all
// seven at once.
constexpr float kUntouched = -99.0f;

// The values mean something only with Found. Under another outcome they may still hold the
// sentinel or an earlier record, so comparisons must look at the outcome first.
struct Result {
  ScanOutcome outcome;
  std::array<float, 7> values;
};

std::string describe(const Result& r) {
  // The numeric value of the outcome indexes this table, so its order has to follow the
  // enumerators of ScanOutcome, and an enumerator added there needs a name here or the lookup runs
  // past the end.
  static const char* const names[] = {"Found", "NoRecord", "BadValue", "CutShort",
                                      "ValuesBehindMark"};
  std::string s = names[static_cast<int>(r.outcome)];
  if (r.outcome == ScanOutcome::Found) {
    for (float v : r.values) {
      s += ' ';
      s += std::to_string(v);
    }
  }
  return s;
}

bool same(const Result& a, const Result& b) {
  if (a.outcome != b.outcome) return false;
  // Values are compared as bits, not as numbers: 0 and -0 differ here although == calls them
  // equal. Outcomes other than Found skip the values, since the console loop may fail on its
  // second record with the first still in the array.
  return a.outcome != ScanOutcome::Found ||
         std::memcmp(a.values.data(), b.values.data(), sizeof a.values) == 0;
}

// Scans `bytes` held in memory; each read returns at most `max_read` bytes.
Result scan(const std::string& bytes, ScanMethod method, std::size_t max_read = 1 << 20) {
  // Stands in for a file: it returns 0 at or behind the end, and otherwise may return fewer bytes
  // than asked for, so a short read does not mean the end. The test against the size comes first,
  // which keeps the subtraction below from wrapping.
  const ReadAt read_at = [&](std::uint64_t offset, char* buf, std::size_t n) -> std::size_t {
    if (offset >= bytes.size()) return 0;
    n = std::min({n, static_cast<std::size_t>(bytes.size() - offset), max_read});
    std::memcpy(buf, bytes.data() + offset, n);
    return n;
  };
  Result r{};
  // Filled before the scan so that a caller can see from the result whether an unsuccessful scan
  // wrote to the values.
  r.values.fill(kUntouched);
  r.outcome = scan_last_record(read_at, r.values, method);
  return r;
}

// Folds the console's errors into the outcomes of the scan. A read past the end is told by its
// failure, values behind a mark by their cause, and whatever else is thrown counts as BadValue.
// The files are therefore opened outside the try blocks, where a failed open cannot pass for a bad
// value.
ScanOutcome outcome_of(const ConsoleError& err) {
  if (err.failure() == Failure::ReadPastEnd) return ScanOutcome::CutShort;
  return err.cause() == Cause::ValuesBehindMark ? ScanOutcome::ValuesBehindMark
                                                : ScanOutcome::BadValue;
}

// The console's read loop over the same bytes, record by record.
Result console_read(Headless& h, const std::string& bytes) {
  h.write_file("T.ASC", bytes);
  Console& con = h.console();
  // Starts as NoRecord and turns to Found with the first whole record, but a later error overrides
  // that. For "1,2,3,4,5,6,7" followed by a line "8,9,10" it goes from NoRecord to Found to
  // CutShort.
  Result r{ScanOutcome::NoRecord, {}};
  r.values.fill(kUntouched);
  float* const v = r.values.data();
  con.open_file("T.ASC", FileMode::Read, 1);
  try {
    // Each pass reads into the same seven floats, so the last whole record is what remains when
    // the loop ends. The end test is inside the try as well, so an error it raises also becomes
    // the outcome.
    while (!con.at_end(1)) {
      con.read_values(1, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
      r.outcome = ScanOutcome::Found;
    }
  } catch (const ConsoleError& err) {
    r.outcome = outcome_of(err);
  }
  // Reached after an error too, because the handler does not rethrow. File number 1 has to be free
  // again, as the tests call this many times on one Headless.
  con.close_file({1});
  return r;
}

// The console's read loop as one operation over the same bytes; on a failure
// the values must be left as they were.
Result console_read_to_last(Headless& h, const std::string& bytes) {
  h.write_file("T.ASC", bytes);
  Console& con = h.console();
  // Starts as Found, unlike the loop above: the call returns normally whether or not there was a
  // record, and only the untouched values below tell the two apart.
  Result r{ScanOutcome::Found, {}};
  r.values.fill(kUntouched);
  float* const v = r.values.data();
  con.open_file("T.ASC", FileMode::Read, 1);
  try {
    con.read_to_last_record(1, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
    if (std::all_of(r.values.begin(), r.values.end(), [](float x) { return x == kUntouched; })) {
      r.outcome = ScanOutcome::NoRecord;
    }
    // A successful read must also leave the file used up, as the loop would, so that a program
    // testing for the end afterwards takes the same branch.
    EXPECT_TRUE(con.at_end(1));
  } catch (const ConsoleError& err) {
    r.outcome = outcome_of(err);
    EXPECT_EQ(err.name(), "T.ASC");
    for (float x : r.values) EXPECT_EQ(x, kUntouched) << "values changed by a failed read";
  }
  con.close_file({1});
  return r;
}

// Every way of reading `bytes` must agree with the console's read loop.
void expect_all_agree(Headless& h, const std::string& bytes, const std::string& what) {
  // The console loop is the reference for all that follows. The exact scan is held to it once with
  // large reads; the two fast methods are held to it for each of the six read sizes, which makes
  // twelve scans for one input.
  const Result want = console_read(h, bytes);
  const Result exact = scan(bytes, ScanMethod::Exact);
  EXPECT_TRUE(same(exact, want)) << what << "\nexact " << describe(exact) << "\nconsole "
                                 << describe(want);
  const Result whole = console_read_to_last(h, bytes);
  EXPECT_TRUE(same(whole, want)) << what << "\nread_to_last_record " << describe(whole)
                                 << "\nconsole " << describe(want);
  // 63 and 65 lie one byte on either side of a block, so successive reads end at drifting places
  // within the blocks: with 65 the ends fall at 65, 130, 195 and so on. Reads of one byte split
  // everything that can be split.
  for (std::size_t max_read : {std::size_t{1} << 20, std::size_t{1}, std::size_t{7},
                               std::size_t{63}, std::size_t{65}, std::size_t{1000}}) {
    for (ScanMethod method : {ScanMethod::Fast, ScanMethod::FastPortable}) {
      const Result fast = scan(bytes, method, max_read);
      EXPECT_TRUE(same(fast, want))
          << what << " (reads of " << max_read << ", method " << static_cast<int>(method)
          << ")\nfast " << describe(fast) << "\nconsole " << describe(want);
    }
  }
}

// One file with the outcome it must give. For an outcome other than Found the values stay empty
// and are not compared.
struct Case {
  const char* name;
  std::string bytes;
  ScanOutcome outcome;
  std::array<float, 7> values;  // for Found
};

// Where text follows a mark, the literal is broken in two after \x1a, because a hex escape takes
// in every hex digit behind it: "\x1a8" would be a single escape. Expected values must match to
// the bit, so "-0" is expected to read as plain 0. In the length cases 254 zeros and a 7 make 255
// characters, which pass, and one zero more fails.
const Case kCases[] = {
    {"empty file", "", ScanOutcome::NoRecord, {}},
    {"blank lines only", "\r\n \r\n\t\n", ScanOutcome::NoRecord, {}},
    {"one day",
     "910612,.6544,.6581,.6522,.657,24561,67890\r\n",
     ScanOutcome::Found,
     {910612, .6544f, .6581f, .6522f, .657f, 24561, 67890}},
    {"the last of two days",
     "910611,.65,.66,.64,.655,100,200\r\n910612,.6544,.6581,.6522,.657,24561,67890\r\n",
     ScanOutcome::Found,
     {910612, .6544f, .6581f, .6522f, .657f, 24561, 67890}},
    {"no line end after the last day",
     "1,2,3,4,5,6,7\r\n8,9,10,11,12,13,14",
     ScanOutcome::Found,
     {8, 9, 10, 11, 12, 13, 14}},
    {"LF alone and a lone CR",
     "1,2,3,4,5,6,7\n8,9,10,11,12,13,14\r",
     ScanOutcome::Found,
     {8, 9, 10, 11, 12, 13, 14}},
    {"values taken across line ends",
     "1,2,3\r\n4,5,6,7\r\n",
     ScanOutcome::Found,
     {1, 2, 3, 4, 5, 6, 7}},
    {"blanks between values",
     " 1 2\t3 , 4,5 ,6 \r\n 7 ",
     ScanOutcome::Found,
     {1, 2, 3, 4, 5, 6, 7}},
    {"an empty value reads as 0", "1,,3,4,5,6,7", ScanOutcome::Found, {1, 0, 3, 4, 5, 6, 7}},
    {"a comma opening a line is an empty value",
     "1,2,3\r\n,5,6,7\r\n",
     ScanOutcome::Found,
     {1, 2, 3, 0, 5, 6, 7}},
    {"a comma ending a line is not",
     "1,2,3,\r\n4,5,6,7,\r\n",
     ScanOutcome::Found,
     {1, 2, 3, 4, 5, 6, 7}},
    {"every form of number",
     "-.5,+5,5.,-0,1e3,1E-2,00000000000000000000007",
     ScanOutcome::Found,
     {-.5f, 5, 5, 0, 1000, .01f, 7}},
    {"a value too small for a float is 0",
     "1e-60,2,3,4,5,6,7",
     ScanOutcome::Found,
     {0, 2, 3, 4, 5, 6, 7}},
    {"a twenty-digit value",
     "12345678901234567890,2,3,4,5,6,7",
     ScanOutcome::Found,
     {12345678901234567890.0f, 2, 3, 4, 5, 6, 7}},
    {"values behind an end-of-file mark",
     "1,2,3,4,5,6,7\r\n\x1a"
     "8,9,x\r\n",
     ScanOutcome::ValuesBehindMark,
     {}},
    {"a value far behind the mark",
     "1,2,3,4,5,6,7\r\n\x1a" + std::string(70000, '\n') + "8",
     ScanOutcome::ValuesBehindMark,
     {}},
    {"a record cut short before values behind the mark",
     "1,2,3,4,5,6,7\r\n8,9\x1a"
     "10\r\n",
     ScanOutcome::ValuesBehindMark,
     {}},
    {"a bad value before the mark fails first",
     "1,2,x,4,5,6,7\r\n\x1a"
     "8\r\n",
     ScanOutcome::BadValue,
     {}},
    {"marks, blanks and line ends behind the mark",
     "1,2,3,4,5,6,7\r\n\x1a\x1a \t\r\n\n",
     ScanOutcome::Found,
     {1, 2, 3, 4, 5, 6, 7}},
    {"a mark alone", "\x1a", ScanOutcome::NoRecord, {}},
    {"a record cut short", "1,2,3,4,5,6,7\r\n8,9,10\r\n", ScanOutcome::CutShort, {}},
    {"a second empty value at the end", "1,2,3,4,5,6,7,,", ScanOutcome::CutShort, {}},
    {"a word", "1,2,3,4,5,6,OPEN\r\n", ScanOutcome::BadValue, {}},
    {"a quoted text", "1,2,3,4,5,6,\"7\"\r\n", ScanOutcome::BadValue, {}},
    {"a bad value before a record cut short", "1,2,x\r\n", ScanOutcome::BadValue, {}},
    {"two points", "1,2,3,4,1.2.3,6,7", ScanOutcome::BadValue, {}},
    {"a point alone", "1,2,3,4,.,6,7", ScanOutcome::BadValue, {}},
    {"a sign alone", "1,2,3,4,-,6,7", ScanOutcome::BadValue, {}},
    {"a sign behind the digits", "1,2,3,4,5-,6,7", ScanOutcome::BadValue, {}},
    {"too large for a float", "1,2,3,4,1e39,6,7", ScanOutcome::BadValue, {}},
    {"a value of 256 characters",
     "1,2,3,4,5,6," + std::string(255, '0') + "7",
     ScanOutcome::BadValue,
     {}},
    {"a value of 255 characters",
     "1,2,3,4,5,6," + std::string(254, '0') + "7",
     ScanOutcome::Found,
     {1, 2, 3, 4, 5, 6, 7}},
    {"the last day spread over many blocks",
     "1,2,3,4,5,6,7\r\n8" + std::string(300, '\n') + "9,10" + std::string(70, '\n') +
         "11,12,13,14" + std::string(200, '\n'),
     ScanOutcome::Found,
     {8, 9, 10, 11, 12, 13, 14}},
};

TEST(LastRecordScan, AgreesWithTheReadLoopOnEachCase) {
  Headless h;
  for (const Case& c : kCases) {
    const Result want{c.outcome, c.values};
    // The console is first checked against the outcome written in the table. The comparison below
    // only shows that the methods agree with one another, so a mistake they all shared would pass
    // without this step.
    const Result got = console_read(h, c.bytes);
    if (c.outcome == ScanOutcome::Found) {
      EXPECT_TRUE(same(got, want)) << c.name << ": console " << describe(got);
    } else {
      EXPECT_EQ(got.outcome, c.outcome) << c.name;
    }
    expect_all_agree(h, c.bytes, c.name);
  }
}

// Each value set astride the boundary of two 64-byte blocks, at every offset
// around it: what the fast method carries from block to block. A record
// follows, so that the fast method alone judges the value.
TEST(LastRecordScan, AgreesOnValuesAcrossBlockBoundaries) {
  Headless h;
  const std::string kNext = "8,9,10,11,12,13,14\r\n";
  const char* const values[] = {".",
                                "-",
                                "-.",
                                "+.",
                                "1.2.3",
                                "..5",
                                "5..",
                                "1.",
                                ".5",
                                "-5",
                                "5-",
                                "--5",
                                "-.5.",
                                "123456789012345",
                                "1234567890123456",
                                "12345678901234567890123456789012"};
  for (const char* v : values) {
    // The first line takes 15 bytes, so the value starts at offset 15 + at, from 55 to 85, and at
    // = 49 puts it exactly on the boundary at 64. A single character is the last byte of its block
    // at 48, and the 32-digit value straddles the boundary from 40 to 48.
    for (int at = 40; at <= 70; ++at) {
      const std::string bytes = "1,2,3,4,5,6,7\r\n" +
                                std::string(static_cast<std::size_t>(at), '\n') + v +
                                ",2,3,4,5,6,7\r\n" + kNext;
      expect_all_agree(h, bytes, std::string(v) + " at " + std::to_string(at));
      // Here the value stands second, behind an empty one, and starts at offset at + 1, from 41 to
      // 71. The comma in front of it and the value fall into different blocks when at is 63.
      const std::string empty_first =
          std::string(static_cast<std::size_t>(at), '\n') + "," + v + ",3,4,5,6,7\r\n" + kNext;
      expect_all_agree(h, empty_first, std::string(",") + v + " at " + std::to_string(at));
    }
  }
  // Fifty digits too many for a float, astride a boundary.
  expect_all_agree(h,
                   std::string(40, '\n') + "1" + std::string(50, '0') + ",2,3,4,5,6,7\r\n" + kNext,
                   "a value too large");
}

TEST(LastRecordScan, LeavesTheValuesAloneUnlessItFindsARecord) {
  // Two files without a record, one with a bad value and one cut short. The last two begin with
  // good values, so a scan that stored values as it parsed them would be caught here.
  for (const char* bytes : {"", "\r\n", "1,2,x", "1,2,3"}) {
    const Result r = scan(bytes, ScanMethod::Fast);
    EXPECT_NE(r.outcome, ScanOutcome::Found) << bytes;
    for (float v : r.values) EXPECT_EQ(v, kUntouched) << bytes;
  }
}

// Files that look like daily files with every kind of damage mixed in. A
// plain file holds only figures, points, signs, commas and line ends, the
// bytes the fast method takes a block at a time.
class FileMaker {
 public:
  // A fixed seed gives the same files on each run with the same standard library, so a failing
  // file number can be reproduced. Another library may draw other files, since the standard fixes
  // the engine's sequence but not how the distribution uses it.
  explicit FileMaker(unsigned seed) : rng_(seed) {}
  // Holds for the files made afterwards until it is set again, so a test that mixes both kinds
  // must call it before each file.
  void plain(bool on) { plain_ = on; }

  // Builds a file of 0 to max_records lines. The count of values in a line is only a starting
  // point: an empty value, a doubled comma or a line end used as separator shifts what the reader
  // sees, so records can drift across lines and end up cut short.
  std::string file(int max_records) {
    std::string out;
    const int records = pick(0, max_records);
    for (int r = 0; r < records; ++r) {
      // The range 5 to 9 includes 7, so a drawn line may still come out whole.
      const int values = chance(5) ? pick(5, 9) : 7;  // now and then one too few or too many
      for (int v = 0; v < values; ++v) {
        if (v > 0) out += separator();
        out += value();
      }
      out += line_end();
    }
    // Both kinds of junk hold something other than blanks and marks, so a file that is good up to
    // this point must fail because of what stands behind the mark.
    if (!plain_ && chance(10))
      out += std::string(static_cast<std::size_t>(pick(1, 3)), '\x1a') + junk();
    return out;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // The draw runs from 1 to 100 inclusive, so chance(5) holds for 1 to 5 and chance(0) cannot
  // hold.
  bool chance(int percent) { return pick(1, 100) <= percent; }
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(0, 9));
    return s;
  }
  std::string value() {
    // Kinds 0 to 10 are the special forms and 11 to 24 the ordinary price, so about 14 draws in 25
    // are ordinary. In a plain file the exponent form and the quoted or lettered one are drawn
    // again, as they hold bytes a plain file must not have.
    int kind = pick(0, 24);
    while (plain_ && (kind == 3 || kind == 8)) kind = pick(0, 24);
    switch (kind) {
      case 0: return "";
      case 1: return "-" + digits(pick(1, 4));
      case 2: return "+." + digits(pick(1, 3));
      case 3: return digits(pick(1, 3)) + "E" + (chance(50) ? "-" : "+") + digits(pick(1, 2));
      case 4: return digits(pick(14, 22));  // around the length the fast method checks itself
      case 5: return "." + digits(pick(12, 18));
      case 6: return chance(50) ? "." : "-";
      case 7: return digits(2) + "." + digits(2) + "." + digits(1);
      case 8: return chance(50) ? "\"" + digits(3) + "\"" : "X" + digits(2);
      case 9: return digits(pick(1, 3)) + (chance(50) ? "-" : ".");
      case 10: return digits(6);
      default: return "." + digits(pick(1, 4));
    }
  }
  std::string separator() {
    // Kinds 5 to 20 give the single comma, 16 draws in 21. For a plain file the kinds with blanks
    // become a comma instead of being drawn again.
    int kind = pick(0, 20);
    if (plain_ && (kind == 0 || kind == 1 || kind == 4)) kind = 5;
    switch (kind) {
      case 0: return " ";
      case 1: return " , ";
      case 2: return "\r\n";
      case 3: return ",,";
      case 4: return "\t,";
      default: return ",";
    }
  }
  std::string line_end() {
    // The plain CR LF comes from kinds 5 to 20. The only form with a blank in it, kind 4, turns
    // into a lone LF for a plain file.
    int kind = pick(0, 20);
    if (plain_ && kind == 4) kind = 0;
    switch (kind) {
      case 0: return "\n";
      case 1: return "\r\n\r\n";
      case 2: return ",\r\n";
      // A run of 127 bytes or more contains a whole aligned 64-byte block wherever it starts, so
      // the longer runs give the scan blocks without a single figure.
      case 3: return std::string(static_cast<std::size_t>(pick(40, 140)), '\n');
      case 4: return " \r\n";
      default: return "\r\n";
    }
  }
  std::string junk() { return chance(50) ? "1,2,3\r\n" : "X\r\n"; }

  // All draws advance this one generator, so adding, removing or reordering a draw changes every
  // file made after it, and with them the numbers in failure messages.
  std::mt19937 rng_;
  bool plain_ = false;
};

TEST(LastRecordScan, AgreesWithTheReadLoopOnGeneratedFiles) {
  Headless h;
  FileMaker maker(20240611);
  for (int i = 0; i < 4000; ++i) {
    // Plain files are the odd ones and longer files every third, so both kinds occur at both
    // lengths.
    maker.plain(i % 2 == 1);
    const std::string bytes = maker.file(i % 3 == 0 ? 40 : 6);
    expect_all_agree(h, bytes, "generated file " + std::to_string(i));
    if (HasFailure()) break;  // one bad file tells enough
  }
}

// Clean files, the kind a user keeps, mostly take the fast path; some cross
// the 64 KiB chunks, with a damaged value or a short record at the very end.
TEST(LastRecordScan, AgreesOnLongCleanFilesAcrossChunks) {
  Headless h;
  std::mt19937 rng(7);
  for (int i = 0; i < 12; ++i) {
    std::string bytes;
    // A line takes 36 to 44 bytes, so 1500 to 3499 of them make files of roughly 54,000 to 154,000
    // bytes, on both sides of one chunk and beyond two.
    const int records = 1500 + static_cast<int>(rng() % 2000);
    for (int r = 0; r < records; ++r) {
      bytes += std::to_string(900101 + r) + ",." + std::to_string(6000 + rng() % 999) + ",." +
               std::to_string(6000 + rng() % 999) + ",." + std::to_string(6000 + rng() % 999) +
               ",." + std::to_string(6000 + rng() % 999) + "," + std::to_string(rng() % 90000) +
               "," + std::to_string(rng() % 90000) + "\r\n";
    }
    // The remainder by 4 picks the ending, three files each: clean, a bad value, a short record,
    // or a last line ended by CR alone. The damage comes last, so the scan has to get through
    // everything before it and still report it.
    if (i % 4 == 1) bytes += "1.2.3\r\n";
    if (i % 4 == 2) bytes += "1,2\r\n";
    if (i % 4 == 3) bytes.pop_back();  // no LF after the last CR
    expect_all_agree(h, bytes, "long file " + std::to_string(i));
    // 65535 and 65537 are one byte off the chunk size, so reads and chunks do not end together.
    // The exact scan serves as reference because the call above has already held it to the
    // console.
    for (std::size_t max_read : {4096u, 65535u, 65537u}) {
      for (ScanMethod method : {ScanMethod::Fast, ScanMethod::FastPortable}) {
        EXPECT_TRUE(same(scan(bytes, method, max_read), scan(bytes, ScanMethod::Exact)))
            << "long file " << i << " reads of " << max_read;
      }
    }
  }
}

// A file long enough to be scanned in two parts at once, cut behind a line
// end near its middle: whatever stands on either side of the cut, the
// outcome and the last record are those of the value-by-value scan.
TEST(LastRecordScan, LongFilesScannedInTwoPartsAgreeWithTheExactScan) {
  std::mt19937 rng(99);
  // Appends whole records until the size is reached, so the result overshoots by less than one
  // line and never ends within a record. The remainder keeps the first value at six digits, from
  // 700101 to 800099.
  const auto lines = [&](std::size_t bytes) {
    std::string out;
    for (int day = 0; out.size() < bytes; ++day) {
      out += std::to_string(700101 + day % 99999) + ",." + std::to_string(6000 + rng() % 999) +
             ",." + std::to_string(6000 + rng() % 999) + ",." + std::to_string(6000 + rng() % 999) +
             ",." + std::to_string(6000 + rng() % 999) + "," + std::to_string(rng() % 90000) + "," +
             std::to_string(rng() % 90000) + "\r\n";
    }
    return out;
  };
  // Files of about five quarters of the length that is cut: the middle lies
  // between the first quarter and the fourth.
  const std::size_t q = kSplitScanBytes / 4;
  const std::string filler(4 * q, '\n');
  struct SplitCase {
    const char* what;
    std::string bytes;
    ScanOutcome outcome;
  };
  // With a file of about 5q the middle lies near 2.5q: text placed behind lines(q) falls in the
  // first part, text behind lines(4 * q) in the second. A record begun at q and finished behind
  // the filler has its values on both sides of the cut.
  const SplitCase cases[] = {
      {"clean", lines(5 * q), ScanOutcome::Found},
      {"a bad value in the first part", lines(q) + "1.2.3\r\n" + lines(4 * q),
       ScanOutcome::BadValue},
      {"a bad value in the second part", lines(4 * q) + "1,-,3\r\n" + lines(q),
       ScanOutcome::BadValue},
      {"a blank in the second part", lines(4 * q) + "1, 2,3,4,5,6,7\r\n" + lines(q),
       ScanOutcome::Found},
      {"a mark in the first part, values behind it", lines(q) + "\x1a" + lines(4 * q) + "1.2.3\r\n",
       ScanOutcome::ValuesBehindMark},
      {"a mark in the first part, only line ends behind it", lines(q) + "\x1a" + filler,
       ScanOutcome::Found},
      {"a mark in the second part", lines(4 * q) + "\x1a\r\n", ScanOutcome::Found},
      {"the last record across the cut", lines(q) + "1,2,3,4\r\n" + filler + "5,6,7\r\n",
       ScanOutcome::Found},
      {"a record across the cut, whole ones behind it",
       lines(q) + "1,2,3,4\r\n" + filler + "5,6,7\r\n" + lines(q / 8), ScanOutcome::Found},
      {"the last record in the first part", lines(q) + filler, ScanOutcome::Found},
      {"cut short at the end", lines(5 * q) + "1,2\r\n", ScanOutcome::CutShort},
      {"no line end near the middle", lines(q) + std::string(4 * q, '5') + "\r\n",
       ScanOutcome::BadValue},
  };
  for (const SplitCase& c : cases) {
    // Guards the test itself: a case below the split length would be scanned in one part and pass
    // without testing the cut.
    ASSERT_GE(c.bytes.size(), kSplitScanBytes) << c.what;
    const Result exact = scan(c.bytes, ScanMethod::Exact);
    // The exact scan is checked against the outcome named in the case before it serves as
    // reference for the fast methods.
    EXPECT_EQ(exact.outcome, c.outcome) << c.what;
    for (std::size_t max_read : {std::size_t{1} << 20, std::size_t{65537}, std::size_t{4093}}) {
      for (ScanMethod method : {ScanMethod::Fast, ScanMethod::FastPortable}) {
        const Result fast = scan(c.bytes, method, max_read);
        EXPECT_TRUE(same(fast, exact)) << c.what << " (reads of " << max_read << ")\nfast "
                                       << describe(fast) << "\nexact " << describe(exact);
      }
    }
  }
}

// Every record by the console's read loop, and how that loop ended.
struct AllRecords {
  // The outcome follows the same course as in the single-record loop. Records read before an error
  // stay in the vector, oldest first, so the outcome must be looked at before they are used.
  ScanOutcome outcome = ScanOutcome::NoRecord;
  std::vector<std::array<float, 7>> records;
};

AllRecords read_loop_records(Headless& h, const std::string& bytes) {
  h.write_file("T.ASC", bytes);
  Console& con = h.console();
  AllRecords all;
  con.open_file("T.ASC", FileMode::Read, 1);
  try {
    std::array<float, 7> v{};
    while (!con.at_end(1)) {
      con.read_values(1, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
      all.records.push_back(v);
      all.outcome = ScanOutcome::Found;
    }
  } catch (const ConsoleError& err) {
    all.outcome = outcome_of(err);
  }
  con.close_file({1});
  return all;
}

// The last N records handed over by the scan are the read loop's last N,
// bit for bit, for every method and read size; nothing is handed over when
// the file fails.
void expect_same_last_records(const AllRecords& want, const std::string& bytes,
                              const std::string& what) {
  // The last count is far above what these files hold, so it asks for every record; 1, 3 and 20
  // make the scan drop older ones.
  for (std::uint64_t n :
       {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{20}, std::uint64_t{1} << 40}) {
    for (ScanMethod method : {ScanMethod::Fast, ScanMethod::FastPortable, ScanMethod::Exact}) {
      for (std::size_t max_read : {std::size_t{1} << 20, std::size_t{65}}) {
        const ReadAt read_at = [&](std::uint64_t offset, char* buf, std::size_t size) {
          // The lambda names no return type, so both returns must have the very same type for it
          // to be deduced; a bare 0 here would not compile.
          if (offset >= bytes.size()) return std::size_t{0};
          size = std::min({size, static_cast<std::size_t>(bytes.size() - offset), max_read});
          std::memcpy(buf, bytes.data() + offset, size);
          return size;
        };
        std::vector<std::array<float, 7>> got;
        const ScanOutcome outcome = scan_last_records(
            read_at, 7, n,
            [&](std::span<const float> r) {
              std::array<float, 7> rec{};
              // A failed assertion in here leaves only the callback, not the test: the scan goes
              // on, the record is not stored, and the size check below fails as well.
              ASSERT_EQ(r.size(), 7u);
              std::copy(r.begin(), r.end(), rec.begin());
              got.push_back(rec);
            },
            method);
        const std::string where = what + " (last " + std::to_string(n) + ", method " +
                                  std::to_string(static_cast<int>(method)) + ", reads of " +
                                  std::to_string(max_read) + ")";
        ASSERT_EQ(outcome, want.outcome) << where;
        std::vector<std::array<float, 7>> expected;
        // When the file fails, the expected list stays empty even if the loop read good records
        // first, which demands that the scan hold its records back until it knows the whole file
        // is good.
        if (outcome == ScanOutcome::Found) {
          // Asked for 20 records of a file with 6, the scan must give those 6; the smaller count
          // also keeps the iterator below from going in front of the first record.
          const std::size_t keep = std::min<std::uint64_t>(n, want.records.size());
          expected.assign(want.records.end() - static_cast<std::ptrdiff_t>(keep),
                          want.records.end());
        }
        ASSERT_EQ(got.size(), expected.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(std::memcmp(got[i].data(), expected[i].data(), sizeof got[i]), 0)
              << where << " record " << i;
        }
      }
    }
  }
}

TEST(LastRecordsScan, HandsOverTheReadLoopsLastRecords) {
  Headless h;
  FileMaker maker(5150);
  for (int i = 0; i < 600; ++i) {
    maker.plain(i % 2 == 1);
    const std::string bytes = maker.file(i % 3 == 0 ? 60 : 8);
    expect_same_last_records(read_loop_records(h, bytes), bytes,
                             "generated file " + std::to_string(i));
    // The assertions in the helper return only from the helper, so without this check the loop
    // would go on through all the remaining files.
    if (HasFailure()) break;
  }
  // Long clean files, one in two parts, where the wanted records start far in.
  std::mt19937 rng(3);
  // The second size exceeds the split length, so the last records must come out right when the
  // file is scanned in two parts.
  for (std::size_t bytes_wanted : {std::size_t{200000}, kSplitScanBytes + 100000}) {
    std::string bytes;
    while (bytes.size() < bytes_wanted) {
      bytes += std::to_string(800101 + rng() % 99999) + ",." + std::to_string(6000 + rng() % 999) +
               ",1.5,-.25,." + std::to_string(rng() % 9999) + "," + std::to_string(rng() % 90000) +
               ",7\r\n";
    }
    expect_same_last_records(read_loop_records(h, bytes), bytes, "long file");
  }
}

// Records from the end of a file: lines of three numbers taken newest first
// through the lexer's rules, with anything that is not such a line handing
// the file back to the reading from its start.
TEST(RecordsFromEnd, TakesLinesNewestFirst) {
  struct TailCase {
    const char* what;
    std::string bytes;
    std::size_t wanted;  // records asked for before stopping; 0 for all
    TailOutcome outcome;
    std::string taken;  // the first values of the records handed over
  };
  const std::string lf = "1,10,100\n2,20,200\n3,30,300\n";
  // Records are handed over as they are found, so NotLines can come after some were taken: with a
  // damaged second line, 3 has already been given. Whoever gets NotLines must discard those before
  // reading from the start.
  const TailCase kTailCases[] = {
      {"every line", lf, 0, TailOutcome::AtStart, "3 2 1"},
      {"stopping when told", lf, 2, TailOutcome::Stopped, "3 2"},
      {"CR LF, CR alone and CR CR LF", "1,10,100\r\n2,20,200\r3,30,300\r\r\n", 0,
       TailOutcome::AtStart, "3 2 1"},
      {"no line end at the end", "1,10,100\n2,20,200", 0, TailOutcome::AtStart, "2 1"},
      {"blank lines and end-of-file marks behind", "1,10,100\n\n2,20,200\n \x1a\x1a\n", 0,
       TailOutcome::AtStart, "2 1"},
      {"blanks, a trailing comma, an empty value", " 1 , 10,100,\n2,,200\n", 0,
       TailOutcome::AtStart, "2 1"},
      {"a damaged line before those wanted is never read", "x,y\n2,20,200\n3,30,300\n", 2,
       TailOutcome::Stopped, "3 2"},
      {"a damaged line among them", "1,10,100\n2,x,200\n3,30,300\n", 0, TailOutcome::NotLines, "3"},
      {"a record across two lines", "1,10,100\n2,20\n200\n", 0, TailOutcome::NotLines, ""},
      {"a quoted value", "1,10,100\n\"2\",20,200\n", 0, TailOutcome::NotLines, ""},
      {"values behind a mark", "1,10,100\n\x1a\n2,20,200\n", 0, TailOutcome::NotLines, "2"},
      {"an empty file", "", 0, TailOutcome::AtStart, ""},
  };
  for (const TailCase& c : kTailCases) {
    SCOPED_TRACE(c.what);
    // Reads of 3 bytes are shorter than any record line here, so each line has to be put together
    // from several reads.
    for (const std::size_t max_read : {std::size_t{1} << 20, std::size_t{3}}) {
      const ReadAt read_at = [&](std::uint64_t offset, char* buf, std::size_t n) {
        if (offset >= c.bytes.size()) return std::size_t{0};
        n = std::min({n, static_cast<std::size_t>(c.bytes.size() - offset), max_read});
        std::memcpy(buf, c.bytes.data() + offset, n);
        return n;
      };
      std::string taken;
      std::size_t n = 0;
      const TailOutcome outcome =
          scan_records_from_end(read_at, c.bytes.size(), 3, [&](std::span<const float> r) {
            taken += (taken.empty() ? "" : " ") + std::to_string(static_cast<int>(r[0]));
            // Returning false stops the scan. With wanted 2 the first call compares 1 with 2 and
            // goes on, the second stops; with wanted 0 the count, which is at least 1 here, never
            // matches and every record is taken.
            return ++n != c.wanted;
          });
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(taken, c.taken);
    }
  }
}

TEST(RecordsFromEnd, ReadsOnlyTheEndOfALongFile) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += std::to_string(i) + ",1.5,2.5\r\n";
  std::uint64_t lowest = bytes.size();
  const ReadAt read_at = [&](std::uint64_t offset, char* buf, std::size_t n) {
    // Records how far towards the start the scan has reached. The subtraction below relies on the
    // offset not lying beyond the end of the file.
    lowest = std::min(lowest, offset);
    n = std::min(n, static_cast<std::size_t>(bytes.size() - offset));
    std::memcpy(buf, bytes.data() + offset, n);
    return n;
  };
  std::vector<float> last;
  EXPECT_EQ(scan_records_from_end(read_at, bytes.size(), 3,
                                  [&](std::span<const float> r) {
                                    last.push_back(r[0]);
                                    return last.size() < 3;
                                  }),
            TailOutcome::Stopped);
  EXPECT_EQ(last, (std::vector<float>{99999, 99998, 99997}));
  // The file is 1,488,890 bytes long, so the bound of 131,072 from the end fails a scan that reads
  // back much further than the three lines it needs, while leaving it free to read in large
  // pieces.
  EXPECT_GT(lowest, bytes.size() - 128 * 1024);
}

}  // namespace
}  // namespace qv

// Finding the last record of a text record file in one streaming pass. The
// read loop of the calculators only keeps the last record of a daily file,
// so the values before it are checked exactly as the record-by-record read
// checks them (a value that is not a number fails the file), but only the
// last record's values are converted. Memory stays the same for any length
// of history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// The most values a record may hold for the scan.
inline constexpr std::size_t kMaxScanValues = 15;

// Reads up to `n` bytes of the file at `offset` into `buf`; returns how many
// were read, 0 at the end of the file. For a long file it is called from two
// threads at once, each reading its own part (a positioned read does that).
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* buf, std::size_t n)>;

enum class ScanOutcome {
  Found,             // `values` holds the last record
  NoRecord,          // the file holds no value at all: `values` untouched
  BadValue,          // some value is not a number (or is too long to be one)
  CutShort,          // the last record has fewer values than a record holds
  ValuesBehindMark,  // values stand behind the end-of-file mark, where reading stops
};

enum class ScanMethod {
  Fast,          // whole 64-byte blocks at a time where the file holds only figures
  FastPortable,  // the same with the instructions of every x86-64 processor only
  Exact,         // value by value throughout: the reference the fast method matches
};

// Files of at least this many bytes are scanned by the fast method in two
// parts at once, cut behind a line end near the middle.
inline constexpr std::uint64_t kSplitScanBytes = std::uint64_t{4} << 20;

// Scans the file to its end (or to an end-of-file mark, code 26) for records
// of values.size() values each (1 to kMaxScanValues), taken in order across
// line ends as the read loop takes them. `values` is changed only when the
// outcome is Found. A bad value anywhere before the mark fails the file
// first; values behind the mark (anything but further marks, blanks and line
// ends) fail it next, for a reader would never see them.
ScanOutcome scan_last_record(const ReadAt& read_at, std::span<float> values,
                             ScanMethod method = ScanMethod::Fast);

// A record of values handed over by scan_last_records.
using RecordSink = std::function<void(std::span<const float> record)>;

// The read loop for the last `records` records (records of `count` values):
// the file is checked exactly as scan_last_record checks it, and only when
// the outcome is Found are the last `records` records (all of them, in a
// shorter file) converted and handed to `each`, oldest first.
ScanOutcome scan_last_records(const ReadAt& read_at, std::size_t count, std::uint64_t records,
                              const RecordSink& each, ScanMethod method = ScanMethod::Fast);

// The read loop's records taken from the end of the file instead, newest
// first, for a reader that needs only the last days of a long file: each
// line from the end, blank lines passed over, is taken as one record when the
// record lexer finds exactly `count` numbers on it, and handed to `each`
// until `each` returns false. Values before the records taken are neither
// read nor checked.
enum class TailOutcome {
  Stopped,   // `each` asked for no more
  AtStart,   // every record was handed over
  NotLines,  // a line on the way is not one record of `count` numbers (or
             // holds a quote or an end-of-file mark): what `each` was given
             // is to be dropped and the file read from its start instead
};
// A record of values from the end; true to go on to the one before.
using TailSink = std::function<bool(std::span<const float> record)>;
TailOutcome scan_records_from_end(const ReadAt& read_at, std::uint64_t size, std::size_t count,
                                  const TailSink& each);
// The same, each record handed with the offset its line starts at.
using TailSinkAt = std::function<bool(std::span<const float> record, std::uint64_t line_offset)>;
TailOutcome scan_records_from_end_at(const ReadAt& read_at, std::uint64_t size, std::size_t count,
                                     const TailSinkAt& each);
// Lines read forward from `offset` (where a line starts) to the end of the
// file, each taken as scan_records_from_end takes it, oldest first: AtStart
// here means every record to the end was handed over. Filler lines (end-of-
// file marks among them) are passed over; a record behind a mark is
// NotLines.
TailOutcome scan_records_forward(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size,
                                 std::size_t count, const TailSink& each);
// The same, each record handed with the offset its line starts at. Only the
// values whose bit is set in `convert` (bit 0 the first) are converted; the
// others are checked to be numbers as the lexer checks them, and handed as 0.
TailOutcome scan_records_forward_at(const ReadAt& read_at, std::uint64_t offset, std::uint64_t size,
                                    std::size_t count, const TailSinkAt& each,
                                    std::uint32_t convert = ~std::uint32_t{0});

// The records of a file of plain lines counted by their line ends, as fast
// as its bytes can be read: each line whose first value starts with a
// figure, a sign or a point is one record, blank lines are passed over.
// None where a line starts with anything else (a quote, a word), an
// end-of-file mark stands anywhere or a line ends in a lone CR: such a file
// is for the read loop to count.
std::optional<std::uint64_t> count_record_lines(const ReadAt& read_at, std::uint64_t size);
// The same, with the offset where the line of every `every`-th record
// starts (records 0, every, 2 x every ...) put in `starts` on the way.
std::optional<std::uint64_t> count_record_lines(const ReadAt& read_at, std::uint64_t size,
                                                std::uint64_t every,
                                                std::vector<std::uint64_t>* starts);

// Whether anything but end-of-file marks, blanks and line ends stands in the
// file from `offset` to its end.
bool values_from(const ReadAt& read_at, std::uint64_t offset);

}  // namespace qv

// The import's scratch store of the days to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/records/unique_fd.h"
#include "marketdata/daily_file.h"  // DailyRecord

namespace qv::data {

// A scratch store of the days to write, each with the CSV line it came from
// and its line of the daily file (and, for a merge, which compares values,
// its record), read back in the order they were written or the other way
// round. An entry is its head, the record where kept, the line's bytes and
// the entry's length, by which a backwards reading steps from its end. Entries
// gather in a block of memory; a full block goes to a scratch file, and
// the reading takes the file a block at a time, so memory stays the same
// for any number of days, and a store that never filled a block is read
// from memory. The scratch file is written and read through the system-call
// seam; a failing write or read throws ToolError.
class DayStore {
 public:
  explicit DayStore(bool with_records);
  DayStore(const DayStore&) = delete;
  DayStore& operator=(const DayStore&) = delete;

  void add(const DailyRecord& r, long line, std::string_view text);
  // Once reading has started, nothing more is added.
  void start_reading(bool backwards);
  // The record (where kept), its CSV line number and its daily line.
  bool next(DailyRecord& r, long& line, std::string& text);
  bool next(std::string& text);

 private:
  struct Head {
    std::int32_t line;
    std::uint32_t size;  // of the daily line
  };
  static constexpr std::size_t kBlock = 256 * 1024;

  void read_entry(std::uint64_t from, std::uint32_t length, DailyRecord& r, long& line,
                  std::string& text);
  const char* bytes(std::uint64_t from, std::size_t n);
  void spill();
  static UniqueFd open_scratch();
  [[noreturn]] static void fail(const char* what);

  std::size_t record_size_;        // of the record in each entry, 0 where none is kept
  UniqueFd fd_;                    // the scratch file, once a block was full
  std::vector<char> block_;        // entries not yet written; the window when reading
  std::uint64_t window_from_ = 0;  // where in the store the window starts
  long count_ = 0;
  long next_ = 0;
  std::uint64_t end_ = 0;  // the bytes stored
  std::uint64_t at_ = 0;   // the reading's place: the next entry's start, or a backward one's end
  bool backwards_ = false;
  bool reading_ = false;
};

}  // namespace qv::data

// The export command: two readings of the daily file, one that checks every
// date and one that writes the rows.
#include "qvdata/export_command.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "console/records/number_format.h"
#include "qvdata/command_support.h"
#include "qvdata/csv_rows.h"
#include "qvdata/daily_reader.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {

namespace fs = std::filesystem;

// Export checks every record before it writes a line: a file it cannot
// convert whole gives no CSV at all.
int run_export(const Options& o, std::FILE* out, std::FILE* err) {
  const fs::path path = existing_daily_file(o);
  const std::string name = path.filename().string();
  Problems problems;
  {
    DailyFileReader reader(path, name);
    float date = 0;
    while (reader.next_date(date)) {
      if (day_of_yymmdd(date)) continue;
      const long line = reader.record_line();
      if (date == 0) {
        problems.add("a date of 0", where(name, line) +
                                        "the date is 0 (a record saved with every prompt "
                                        "left empty), which no CSV date can stand for");
      } else {
        problems.add("not a day",
                     where(name, line) + "the date " + format_file(date) + " is not a day YYMMDD");
      }
    }
  }
  if (problems.total() > 0) {
    for (const std::string& line : problems.lines(name, "records")) say(err, line);
    say(err, "qvdata: " + count(problems.total(), "record", "records") + " of " + name +
                 " cannot be exported, nothing written");
    return 1;
  }
  // The rows go out in blocks: the ISO day, then the other values' forms.
  constexpr std::size_t kBlock = 64 * 1024;
  const auto write_out = [out](const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size())
      throw ToolError(std::string("qvdata: standard output: ") + std::strerror(errno));
  };
  DailyFileReader reader(path, name);
  std::string block;
  block.reserve(kBlock + 256);
  block.append(kExportHeader.data(), kExportHeader.size());
  block.push_back('\n');
  constexpr std::size_t kDateBytes = 10;  // YYYY-MM-DD
  float date = 0;
  while (true) {
    const std::size_t at = block.size();
    block.append(kDateBytes, ' ');  // the day's room, in front of the forms
    if (!reader.next_date(date, &block)) {
      block.resize(at);
      break;
    }
    // Taken, but its date is no day: the file changed since it was checked.
    const std::optional<DayNumber> day = day_of_yymmdd(date);
    if (!day) throw ToolError(where(name) + "changed while it was exported");
    block.replace(at, kDateBytes, iso_date_text(*day).data(), kDateBytes);
    plain_whole_numbers(block, at);
    block += '\n';
    if (block.size() >= kBlock) {
      write_out(block);
      block.clear();
    }
  }
  write_out(block);
  if (std::fflush(out) != 0)
    throw ToolError(std::string("qvdata: standard output: ") + std::strerror(errno));
  return 0;
}

}  // namespace qv::data

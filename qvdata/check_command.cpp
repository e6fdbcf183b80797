// The check command: every record of a daily file read in turn, each thing
// that looks wrong said on the way.
#include "qvdata/check_command.h"

#include <filesystem>
#include <optional>
#include <string>

#include "console/records/number_format.h"
#include "qvdata/command_support.h"
#include "qvdata/daily_reader.h"
#include "qvdata/sound_day.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {

namespace fs = std::filesystem;

// The records of a daily file that look wrong, listed with their lines.
int run_check(const Options& o, std::FILE* out) {
  const fs::path path = existing_daily_file(o);
  const std::string name = path.filename().string();
  long records = 0;
  long findings = 0;
  const auto found = [&](long line, const std::string& what) {
    ++findings;
    say(out, where(name, line) + what);
  };
  // A file that cannot be opened has no records to count: its message alone.
  std::optional<DailyFileReader> opened;
  try {
    opened.emplace(path, name);
  } catch (const ToolError& e) {
    say(out, e.what());
    return 1;
  }
  try {
    DailyFileReader& reader = *opened;
    DailyRecord r;
    std::optional<DayNumber> previous;
    long previous_line = 0;
    for (;;) {
      try {
        if (!reader.next(r)) break;
      } catch (const ToolError& e) {
        // A value that is no number spoils its record alone: the check reads
        // on past it to the end, so every damaged record is listed and the
        // count is the file's. A record cut short at the end is one too.
        using Damage = DailyFileReader::Damage;
        if (reader.damage() == Damage::NotANumber || reader.damage() == Damage::CutShort) ++records;
        ++findings;
        say(out, e.what());
        if (reader.damage() == Damage::NotANumber && reader.skip_damaged_record()) continue;
        break;
      }
      ++records;
      const long line = reader.record_line();
      const std::optional<DayNumber> day = day_of_yymmdd(r.date);
      const DayFaults faults = day_faults(r);
      for (int i = 0; i < faults.count; ++i) {
        found(line, describe(faults.fault[static_cast<std::size_t>(i)], r, Wording::kCheck));
      }
      if (!day) continue;
      if (previous) {
        const std::string of_previous = " the date of line " + std::to_string(previous_line);
        if (*day == *previous) {
          found(line, iso_date(*day) + " repeats" + of_previous);
        } else if (*day < *previous) {
          found(line, iso_date(*day) + " comes before" + of_previous);
        } else if (const long gap = gap_between(*previous, *day); gap > 0) {
          found(line, "a gap of " + std::to_string(gap) + " weekdays after " + iso_date(*previous) +
                          ", line " + std::to_string(previous_line));
        }
      }
      previous = day;
      previous_line = line;
    }
  } catch (const ToolError& e) {
    ++findings;
    say(out, e.what());
  }
  if (findings == 0) {
    say(out, name + ": " + count(records, "record", "records") + ", none looks wrong");
    return 0;
  }
  say(out, name + ": " + count(findings, "thing looks", "things look") + " wrong in " +
               count(records, "record", "records"));
  return 1;
}

}  // namespace qv::data

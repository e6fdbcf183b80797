// The chart's command line, defined once for qvchart and quovant chart.
#include "chart/chart_command.h"

#include <optional>
#include <string>

#include "chart/chart_draw.h"
#include "console/records/number_format.h"

namespace qv::chart {

// Ties the chart's options to the fields of the caller's ChartCommandLine, so that parsing a
// command line fills that struct, and holds two help texts. The width and height share one check
// made here.
const char* const kChartWhat =
    "Shows the days of a currency's daily file as candles, with its pivot, Fibonacci and "
    "moving-average levels, in the terminal.";

const char* const kChartKeys =
    "Keys: arrows or h l, PgUp PgDn, Home End move the day cursor; z zooms to\n"
    "weeks, months and the whole file; r pivot, f Fibonacci, m and n two averages\n"
    "(+ - the first's days, : types them), a the ladder ([ ] scroll it, c types a\n"
    "forward); P prints; ? the keys; q or Escape ends. See qvchart(1).\n";

void define_chart_command(cli::Command& command, ChartCommandLine& line) {
  command.number("--forward", line.forward, "POINTS",
                 "the forward: the ladder shows each level's cash value for it");
  command.flag("--ascii", line.ascii, "plain ASCII glyphs whatever the locale");
  command.flag("--text", line.text,
               "write the chart to standard output as plain text instead of showing it");
  // Builds the reader of one size option. The function it returns keeps a reference to the target
  // field, so the ChartCommandLine must outlive the parsing. 80.5 is refused because its cast to
  // int gives 80.
  const auto size = [](const char* option, std::optional<int>& target, int least) {
    return [option, &target, least](const std::string& typed) {
      const std::optional<float> n = parse_typed_number(typed);
      if (typed.empty() || !n || *n != static_cast<float>(static_cast<int>(*n)) ||
          *n < static_cast<float>(least) || *n > 1000) {
        // Thrown before the assignment, so a refused value leaves the target as it was.
        throw cli::UsageError{std::string(option) + " takes a whole number from " +
                              std::to_string(least) + " to 1000, not " +
                              cli::Command::argument(typed)};
      }
      target = static_cast<int>(*n);
    };
  };
  // The lower bounds are those draw_chart tests, so an accepted size never ends in its too-small
  // notice.
  command.option("--width", "COLUMNS", "the text's width (80)",
                 size("--width", line.width, kMinWidth));
  command.option("--height", "ROWS", "the text's height (25)",
                 size("--height", line.height, kMinHeight));
  // A float holds six digits exactly, but not leading zeros: 050103 becomes 50103.
  command.number("--date", line.date, "YYMMDD", "the cursor on that day (the last day)");
  command.text("--keys", line.keys, "KEYS",
               "keys typed before the text is written, as in the terminal (\"rfa\")");
  command.currency(line.currency);
}

}  // namespace qv::chart

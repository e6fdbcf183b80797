// The chart's command line, defined once for qvchart and quovant chart.
#include "chart/chart_command.h"

namespace qv::chart {

const char* const kChartWhat =
    "Shows the days of a currency's daily file as candles, with its pivot, Fibonacci and "
    "moving-average levels, in the terminal.";

const char* const kChartKeys =
    "Keys: arrows or h l, PgUp PgDn, Home End move the day cursor; z zooms to\n"
    "weeks, months and the whole file; r pivot, f Fibonacci, m average (+ - its\n"
    "days), a the ladder; P prints; ? the keys; q or Escape ends. See qvchart(1).\n";

void define_chart_command(cli::Command& command, ChartCommandLine& line) {
  command.number("--forward", line.forward, "POINTS",
                 "the forward for the cash terms of the ladder (default 0)");
  command.flag("--ascii", line.ascii, "plain ASCII glyphs whatever the locale");
  command.currency(line.currency);
}

}  // namespace qv::chart

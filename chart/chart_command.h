// The command line of the chart, one definition for qvchart and for
// quovant chart: the CURRENCY, the forward of the ladder's cash terms and
// the ASCII glyphs.
#pragma once

#include "cli/command_line.h"
#include "marketdata/currency.h"

namespace qv::chart {

struct ChartCommandLine {
  const Currency* currency = nullptr;
  float forward = 0;
  bool ascii = false;
};

// What the chart is, for the --help of qvchart and of quovant chart.
extern const char* const kChartWhat;
// The keys, the last lines of qvchart's --help.
extern const char* const kChartKeys;

// Adds the chart's options and its CURRENCY to `command`.
void define_chart_command(cli::Command& command, ChartCommandLine& line);

}  // namespace qv::chart

// The command line of the chart, one definition for qvchart and for
// quovant chart: the CURRENCY, the forward of the ladder's cash terms and
// the ASCII glyphs.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "marketdata/currency.h"

namespace qv::chart {

struct ChartCommandLine {
  const Currency* currency = nullptr;
  std::optional<float> forward;  // given: the ladder shows the cash values
  bool ascii = false;
  // --text: the chart written to standard output as plain text of
  // width x height, the cursor on `date`, after the `keys` typed.
  bool text = false;
  std::optional<int> width, height;  // 80 x 25 when not given
  std::optional<float> date;
  std::string keys;
};

// What the chart is, for the --help of qvchart and of quovant chart.
extern const char* const kChartWhat;
// The keys, the last lines of qvchart's --help.
extern const char* const kChartKeys;

// Adds the chart's options and its CURRENCY to `command`.
void define_chart_command(cli::Command& command, ChartCommandLine& line);

}  // namespace qv::chart

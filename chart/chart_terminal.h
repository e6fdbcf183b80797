// The chart in a real terminal through ncursesw: cells drawn from the
// session's grid (the library sends only the cells that changed), keys read
// and handed to the session, window resizes followed at once, and the
// terminal left as it was found however the chart ends.
#pragma once

#include "chart/chart_session.h"
#include "console/model/terminal.h"

namespace qv::chart {

struct TerminalChoices {
  bool ascii = false;  // plain ASCII even where the locale shows Unicode
};

// Runs the session until q, Escape, Ctrl-C, SIGTERM or SIGHUP. Returns the
// exit status: 0 after q or Escape, 130 after Ctrl-C or a signal, or 1 after
// a one-line message on standard error when there is no terminal to draw in.
int run_in_terminal(ChartSession& session, Printer& printer, TerminalChoices choices);

}  // namespace qv::chart

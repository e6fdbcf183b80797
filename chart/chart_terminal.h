// The chart in a real terminal, through the console's terminal session: the
// session's grid shown as cells (only the cells that changed are sent), keys
// read and handed to the session, window resizes followed at once, Ctrl-Z
// and fg as in any full-screen program, and the terminal left as it was
// found however the chart ends.
#pragma once

#include "chart/chart_session.h"
#include "console/model/terminal.h"

namespace qv::chart {

struct TerminalChoices {
  bool ascii = false;  // plain ASCII even where the locale shows Unicode
};

// Runs the session until q, Escape, Ctrl-C or a signal that ends a program
// (SIGTERM, SIGHUP, SIGUSR1 ...: see console/platform/terminal_session.h).
// Returns the exit status: 0 after q or Escape, 130 after Ctrl-C or a
// signal, or 1 after a one-line message on standard error when there is no
// terminal to draw in.
int run_in_terminal(ChartSession& session, Printer& printer, TerminalChoices choices);

}  // namespace qv::chart

// The help pages of the system's small help programs: QVPNLH (the profit
// calculator's page), RSI (the relative strength index page), and the pages
// the menus start by name for data entry, chart points, support and
// resistance, Fibonacci levels, the spot converter, moving averages and the
// data history.
#pragma once

#include "helppages/help_page.h"

namespace qv {

const HelpPage& pnl_help_page();  // QVPNLH, started by QVPNL as "qvpnlh.exe"
const HelpPage& rsi_help_page();  // RSI, started by the RSI menu as "rsi.exe"

const HelpPage& data_help_page();     // "DATA.EXE", from data entry
const HelpPage& misc_help_page();     // "MISC.EXE", from chart points
const HelpPage& support_help_page();  // "Support.EXE", from support and resistance
const HelpPage& fib_help_page();      // "FIB.EXE", from the Fibonacci menu
const HelpPage& spot_help_page();     // "SPOT.EXE", from the spot converter
const HelpPage& move_help_page();     // "MOVE.EXE", from moving averages
const HelpPage& hist_help_page();     // "hist.exe", from the data history

}  // namespace qv

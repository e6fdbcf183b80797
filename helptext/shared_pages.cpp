// The texts of the P and S page and the R.S.I. page.
#include "helptext/shared_pages.h"

namespace qv {

namespace {

// Keeps the single copy of two help texts in file-local tables and exports them as spans, which
// program_pages.cpp puts into its pages. The blanks at row 8 draw nothing visible, but a test
// expects them as the first line.
constexpr PageLine kProfitHelp[] = {
    {8, 3, "   "},
    {9, 3, "The P AND S calculator (QVPNL, choice 17 at the main menu) works out the"},
    {10, 3, "gross profit or loss of your trades before commissions, so that a trader"},
    {11, 3, "who buys and sells several times a day can follow the approximate equity"},
    {12, 3, "of the day. Type the price of each purchase and each sale in points, and"},
    {13, 3, "the number of contracts of each. The net result is an approximation and"},
    {14, 3, "may be off by a couple of dollars."},
};

// The sign is carried by the list a change is typed into: a fall of .0008 goes in as .0008 among
// the down days.
constexpr PageLine kRsiHelp[] = {
    {8, 3, "To start the RSI of a currency you need the net changes of its previous"},
    {9, 3, "9 days, which the data history shows. Type the up days' changes first,"},
    {10, 3, "then the down days' changes, each without \"+\" or \"-\". The result is"},
    {11, 3, "the day's RSI. From the next day on, enter only the new day's net change:"},
    {12, 3, "the averages kept from the day before do the rest."},
};

}  // namespace

// The span carries the table's length to other files, and constinit guarantees it is set before
// any dynamic initialisation reads it.
constinit const std::span<const PageLine> kProfitHelpLines{kProfitHelp};
constinit const std::span<const PageLine> kRsiHelpLines{kRsiHelp};

}  // namespace qv

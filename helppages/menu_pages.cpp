// The pages of the help programs that the menus start by name, one page for
// each screen that offers help.
#include "helppages/pages.h"

namespace qv {

namespace {
// Holds the fixed texts of seven help pages as constant tables and hands each out through its own
// function as a HelpPage, which show_help_page draws title first, then line by line. Rows and
// columns are absolute screen positions, so a skipped row number is a blank line. The tests want
// rows strictly rising between 4 and 19 and text within columns 2 to 78; row 6 below, 76
// characters from column 3, ends exactly at 78. Figures and choice numbers are literals, to be
// kept in step by hand with the screens they describe.
constexpr PageLine kDataLines[] = {
    {5, 3, "Main menu choices 1 to 6 enter one trading day for D MARK, SWISS, YEN,"},
    {6, 3, "CANADA, STERLING or the AUSSIE dollar. Press <C> to go on, <M> for the menu."},
    {8, 3, "The entry screen shows the date of the last day entered. Type the date as"},
    {9, 3, "YYMMDD (910612 for June 12, 1991), then the open, high, low and close"},
    {10, 3, "(settlement), the volume and the open interest, with <ENTER> after each."},
    {11, 3, "Type every price with its decimal point where the quote has it (.6544)."},
    {13, 3, "The check screen shows the day with the contract high and low. If all is"},
    {14, 3, "correct press <ENTER>; to type the day again press any number 1 to 9."},
    {15, 3, "The day is then added to the currency's file (DM.ASC for the D MARK)."},
    {17, 3, "Enter the contract high and low first (main menu 7): the check screen"},
    {18, 3, "shows them. Mistakes found later can be corrected in the data history."},
};

// Three topics share this page, so each heading has its own column that centres it: the 21
// characters of CONTRACT HIGH AND LOW fill columns 30 to 50, leaving 29 columns on the left and 30
// on the right.
constexpr PageLine kMiscLines[] = {
    {5, 34, "CHART POINTS"},
    {6, 3, "Type the name of any market and up to four resistance and four support"},
    {7, 3, "levels read off your chart; <ENTER> alone ends each list. The sheet goes"},
    {8, 3, "straight to the printer, so turn the printer on first. If the printer is"},
    {9, 3, "not ready, the chart points screen comes back: press <C> to start again."},
    {11, 30, "CONTRACT HIGH AND LOW"},
    {12, 3, "Main menu 7. Record a currency's contract high and low only when a new"},
    {13, 3, "contract high or low is made, or after the contract rolls over."},
    {15, 36, "DOS SHELL"},
    {16, 3, "Main menu 16 leaves the program for a while at the DOS prompt. Type EXIT"},
    {17, 3, "to come back to the main menu."},
};

// A point here is one ten-thousandth, so a forward of 20 means .0020 and a discount of 15 is typed
// as -15. By the pivot formula, a high of .6600, low of .6400 and close of .6500 give P = 1.9500 /
// 3 = .6500.
constexpr PageLine kSupportLines[] = {
    {5, 3, "Choose a currency 1 to 6. The numbers come from the last day in its file:"},
    {6, 3, "the previous day's high, low and close. They centre on the daily pivot,"},
    {7, 3, "P = (high + low + close) / 3, with four resistance numbers above it and"},
    {8, 3, "four support numbers below it. Keep the file up to date first."},
    {10, 3, "The forward asked for is the difference between the cash price and the"},
    {11, 3, "three-month cash price, in points: type 20 for .0020, with a minus sign"},
    {12, 3, "for a discount and without a plus sign for a premium."},
    {14, 3, "Results are shown in futures and in cash values. Press <P> for a copy on"},
    {15, 3, "the printer, <M> to go back to the menu."},
    {17, 3, "CONTROLED S/R (7) works out the same sheet from a high, low and close"},
    {18, 3, "that you type, in dollar form (.6543, not 65.43)."},
};

constexpr PageLine kFibLines[] = {
    {5, 3, "Choose a currency 1 to 6, then <D> for daily or <L> for long term levels."},
    {7, 3, "Daily: seven resistance and seven support levels around the last close"},
    {8, 3, "(settlement) in the currency's file, at Fibonacci ratios of that close."},
    {10, 3, "Long term: type the forward, then two reference points of a move, the"},
    {11, 3, "high or the low first depending on the trend direction. The program gives"},
    {12, 3, "six retracement areas measured from the second point toward the first."},
    {13, 3, "Type the points in dollar form (.6543); a point above 3 is asked again."},
    {14, 3, "The previous day's high and low may serve as the two points."},
    {16, 3, "The forward is typed in points (20 for .0020), minus for a discount."},
    {17, 3, "Results are in futures and cash values; press <P> for a printed copy."},
};

// By the formula on row 7, a spot of 1.6000 with a forward of 20 gives 1 / 1.6000 + .0020 = .6270.
// Rates already in dollars per unit need no reciprocal, hence the exclusion on rows 14 and 15. The
// blanks opening row 11 align it under the text of item 2.
constexpr PageLine kSpotLines[] = {
    {5, 3, "Cash levels such as even numbers often matter to the market. The spot"},
    {6, 3, "converter turns a cash (spot) rate in currency units per dollar into the"},
    {7, 3, "futures price in dollars per unit: futures = 1 / spot + forward."},
    {9, 3, "1  One conversion: type the commodity, the spot price and the forward."},
    {10, 3, "2  A reference list: a starting spot price, the forward and the number"},
    {11, 3, "   of conversions; the list runs on in steps of .001 while you hold a key."},
    {13, 3, "The forward is typed in points (20 for .0020) and must be expressed in"},
    {14, 3, "futures terms. Not for STERLING and the AUSSIE dollar, whose cash rates"},
    {15, 3, "are already quoted in dollars per unit."},
    {17, 3, "Each result can be printed; the last list is kept in SPOT.ASC."},
};

// For N = 3 and settlements .6000, .6000, .6600, oldest first, the simple average is .6200, while
// the linear one is (1 x .6000 + 2 x .6000 + 3 x .6600) / 6 = .6300. Bands of 1% around .6200 lie
// at .6262 and .6138.
constexpr PageLine kMoveLines[] = {
    {5, 3, "Choose a currency 1 to 6, then 1 for a simple or 2 for a linear moving"},
    {6, 3, "average of its settlement prices over the last N days of its file."},
    {8, 3, "A simple average weighs every day the same. A linear average weighs the"},
    {9, 3, "newest day most: the oldest of the N days counts once, the newest N times."},
    {11, 3, "N can be any length the file holds enough days for. The commodity name"},
    {12, 3, "you type is only shown on the results."},
    {14, 3, "Trading bands are optional: answer <Y> and type a percentage 1 to 9 for"},
    {15, 3, "bands that far above and below the average; 1% is a good start."},
    {17, 3, "Press <P> at the results for a printed copy."},
};

// Choices 7 and 8 here differ from the correction menu in history/correction.cpp, where 7 and 8
// exit to other menus and 9 is the shell. That correction walks every day from the first and
// rebuilds the daily file only after the last one is confirmed.
constexpr PageLine kHistLines[] = {
    {5, 3, "Choose a currency 1 to 6 to look through its stored days."},
    {7, 3, "Press <D> to see only the latest entry, or any other key to leaf through"},
    {8, 3, "every day from the first, one day for each key you press. The contract"},
    {9, 3, "high and low are shown above the figures. Each view can be printed."},
    {11, 3, "Press <Y> instead to correct stored days; the file is then written anew."},
    {13, 3, "7  shows the latest entry of every currency in one table."},
    {14, 3, "8  leaves for the DOS shell; type EXIT to come back."},
    {16, 3, "The data files are plain text (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC,"},
    {17, 3, "AD.ASC) and can also be edited with a text editor. Back up your data!"},
};
}  // namespace

const HelpPage& data_help_page() {
  // The page keeps only a span over the table, not a copy; this is sound because the
  // namespace-scope table lasts as long as the program.
  static const HelpPage page{{kPageTitleRow, 35, "DATA ENTRY"}, kDataLines};
  // The static page outlives the call, so callers may keep the reference.
  return page;
}

const HelpPage& misc_help_page() {
  // Ten more rows than headings would suggest are not needed: the span takes its length from the
  // array, so lines can be added to the table without changing a count.
  static const HelpPage page{{kPageTitleRow, 34, "MISCELLANEOUS"}, kMiscLines};
  return page;
}

const HelpPage& support_help_page() {
  // The title column is set by hand: 30 characters from column 25 end at 54, so a reworded title
  // needs a new column to stay centred.
  static const HelpPage page{{kPageTitleRow, 25, "SUPPORT AND RESISTANCE NUMBERS"}, kSupportLines};
  return page;
}

const HelpPage& fib_help_page() {
  static const HelpPage page{{kPageTitleRow, 32, "FIBONACCI NUMBERS"}, kFibLines};
  return page;
}

const HelpPage& spot_help_page() {
  static const HelpPage page{{kPageTitleRow, 33, "SPOT CONVERTER"}, kSpotLines};
  return page;
}

const HelpPage& move_help_page() {
  static const HelpPage page{{kPageTitleRow, 33, "MOVING AVERAGES"}, kMoveLines};
  return page;
}

const HelpPage& hist_help_page() {
  static const HelpPage page{{kPageTitleRow, 35, "DATA HISTORY"}, kHistLines};
  return page;
}

}  // namespace qv

// The texts of the help guide: the contents page and the topic pages with
// their rows and columns, and what each prints differently on paper.
#include "guide/guide_pages.h"

#include <stdexcept>

namespace qv {

namespace {

// Navigation lines, column 2.
constexpr const char* kNavContents = "                           <N>EXT PAGE  <P>REVIOUS PAGE";
// Only the Getting Started page uses this line. It has one blank between the two choices where
// kNavTopic has two, so replacing it with the shared text would shift the second choice one column
// to the left.
constexpr const char* kNavGettingStarted = "                        <N>EXT PAGE <P>REVIOUS PAGE";
// Eleven of the fifteen pages in kPages share this text, so a change here reaches all of them. The
// row is not part of the text: each page entry gives its own, for example 20 for Fibonacci, 21 for
// MoreSuggestions and 22 for DataEntry1, always below the page's last text row.
constexpr const char* kNavTopic = "                        <N>EXT PAGE  <P>REVIOUS PAGE";
// Used by the third data entry page alone. Its spacing differs from kNavTopic, with three blanks
// between the choices and one at the end, so the two texts are not interchangeable column for
// column.
constexpr const char* kNavDataEntry3 = "                        <N>EXT PAGE   <P>REVIUOS PAGE ";
// The disclaimer is the last entry of kPages, so its line offers no next page and names the
// choices to leave and to print instead. A page added after the disclaimer would need this line
// moved to the new last page.
constexpr const char* kNavDisclaimer = "                       <P>REVIOUS PAGE <E>XIT PRINT <O>UT";

// ---------------------------------------------------------------- contents
constexpr PageLine kContents[] = {
    {5, 2, "                                   FORMULAS"},
    {7, 2, "                      DAILY INFORMATION (O/H/L/C/V/OP.INT)"},
    {9, 2, "                        SUPPORT and RESISTANCE  NUMBERS "},
    {11, 2, "                                     R.S.I."},
    {13, 2, "                                MOVING AVERAGES"},
    {15, 2, "                         FIBONACCI SUPPORT/RESISTANCE"},
    {17, 2, "                                 SPOT CONVERTER"},
    {19, 2, "                                  DATA HISTORY"},
    {21, 2, "                                     P and S"},
};
// The numbers are the screen rows used in kContents, not positions in that array: 9 is its third
// line and 21 its ninth and last. A Replaced entry carries the text for paper, here with a capital
// AND, while an Omitted entry needs none. Row 21 names the P and S page, whose entry in kPages has
// no paper heading either, so the printed contents do not list it.
constexpr PrintDifference kContentsPrint[] = {
    {9, PrintAs::Replaced, "                        SUPPORT AND RESISTANCE  NUMBERS "},
    {21, PrintAs::Omitted},
};

// --------------------------------------------------------- getting started
constexpr PageLine kGettingStarted[] = {
    {4, 4, "Copy QUOVANT and all of its data files into a folder of their own. Make"},
    {5, 4, "that folder the current one and start the main program, QVMAIN, from it:"},
    {6, 4, "every file the programs read and write is kept in that folder."},
    {7, 4, "Results for the British pound (STERLING) may need rounding to the nearest"},
    {8, 4, "tick before you place an order."},
    {9, 4, "Before you use the calculations, bring the data files up to date: choose"},
    {10, 4, "DATA HISTORY at the main menu to see the last date entered for each"},
    {11, 4, "currency, then type in the missing days with DATA ENTRY."},
    {12, 4, "Press Enter after each number you type, and type the decimal point in"},
    {13, 4, "the right place: the DATA ENTRY pages show how each currency is quoted,"},
    {14, 4, "and a misplaced point gives wrong levels without any warning."},
    {15, 4, "The routines are meant for front-month futures. Currency futures expire"},
    {16, 4, "in the middle of the contract month, so move on to the next contract"},
    {17, 4, "when the front month rolls over; if you are not sure of the rollover"},
    {18, 4, "date, ask the exchange or your broker."},
    {19, 4, "A routine that loads the day's quotes into the data files for you is"},
    {20, 4, "planned for a later version; until then the figures are typed in."},
    {21, 4, "                      Good luck and happy trading!!!!"},
};
// Rows 19 and 20 hold one whole sentence, so they have to be left out together. Row 18 ends a
// sentence and row 21 starts a new one, so the paper text still reads on. If the lines of
// kGettingStarted are wrapped differently, these numbers must follow.
constexpr PrintDifference kGettingStartedPrint[] = {
    {19, PrintAs::Omitted},
    {20, PrintAs::Omitted},
};

// ------------------------------------------------------------ data entry 1
constexpr PageLine kDataEntry1[] = {
    {5, 4, "QUOVANT keeps the daily figures of the six major currency futures of the"},
    {6, 4, "IMM, each in a data file of its own. The table shows every currency with"},
    {7, 4, "its file name and an example of a price as you type it in:"},
    {10, 25, "CURRENCY     FILE NAME   EXAMPLE"},
    {11, 25, "========     =========   ======="},
    {13, 25, " D-MARK       DM.ASC      .6544"},
    {14, 25, " SWISS        SF.ASC      .7577"},
    {15, 25, "  YEN         JY.ASC      .7388"},
    {16, 25, "STERLING      BP.ASC     1.8988"},
    {17, 25, " CANADA       CD.ASC      .8123"},
    {18, 25, " AUSSIE       AD.ASC      .7433 "},
};

// ------------------------------------------------------------ data entry 2
constexpr PageLine kDataEntry2[] = {
    {8, 3, "To enter a day's figures, choose the currency's number (1 to 6) at the"},
    {9, 3, "main menu and answer each prompt: the date as YYMMDD, then the open,"},
    {10, 3, "high, low, settle, volume and open interest, with the decimal point in"},
    {11, 3, "the right place. The check screen then shows every figure: press Enter"},
    {12, 3, "if they are correct, or type any number from 1 to 9 to enter them again."},
    {13, 3, "A mistake found later can be put right with the data correction of the"},
    {14, 3, "data history, or by editing the currency's data file (DM.ASC and so on)"},
    {15, 3, "with a text editor."},
};

// ------------------------------------------------------------ data entry 3
constexpr PageLine kDataEntry3[] = {
    {5, 3, "The day's open, high, low, settle, volume and open interest of every"},
    {6, 3, "currency future are published by quote vendors, in the financial pages"},
    {7, 3, "of the newspapers and by the exchange itself. Subscribers can have the"},
    {8, 3, "day's quotes sent to them instead of typing them in (see the README)."},
    {9, 3, "The exchange has also run a recorded-message telephone service: call it"},
    {10, 3, "and key in the currency's message number: the first number gives the open,"},
    {11, 3, "high, low, settle and net change, the second the volume and open interest."},
    {12, 3, "Ask the exchange whether the service and its numbers are still in use."},
    {13, 3, "Below is the list of message numbers that you will need to know. "},
    {15, 3, "                     O/H/L/C/CHG          VOL./OP.INT."},
    {16, 3, "              D MARK     345                   346"},
    {17, 3, "              SWISS      349                   350"},
    {18, 3, "               YEN       347                   348"},
    {19, 3, "              CANADA     343                   344"},
    {20, 3, "             STERLING    341                   342"},
    {21, 3, "              AUSSIE     355                   356"},
};
// Each entry names a single row, so the column titles in row 15 and the six currency rows 16 to 21
// are listed one by one. Row 14 is empty on the screen because it has no PageLine, and so it needs
// no entry. A currency row added to the table needs an entry here as well, or it would be the only
// part of the table left in the printed text.
constexpr PrintDifference kDataEntry3Print[] = {
    {15, PrintAs::Omitted}, {16, PrintAs::Omitted}, {17, PrintAs::Omitted}, {18, PrintAs::Omitted},
    {19, PrintAs::Omitted}, {20, PrintAs::Omitted}, {21, PrintAs::Omitted},
};

// --------------------------------------------------------- moving averages
constexpr PageLine kMovingAverages[] = {
    {8, 4, "Choice 10 at the main menu computes a moving average of the settles of"},
    {9, 4, "one currency. A simple average weighs every day the same; a linear"},
    {10, 4, "average weighs the newest day most and follows the market more closely."},
    {11, 4, "Any number of days can be used, as long as the data file holds at least"},
    {12, 4, "that many days."},
    {13, 4, "Trading bands can be added a chosen percentage (1 to 9) above and below"},
    {14, 4, "the average: a settle outside a band shows a market stretched far from"},
    {15, 4, "its average. A band of 1% is a good place to start."},
};

// ------------------------------------------------- support and resistance
constexpr PageLine kSupportResistance[] = {
    {7, 3, "The support and resistance numbers (choice 8 at the main menu) come from"},
    {8, 3, "the previous day's high, low and close and centre on a daily pivot, with"},
    {9, 3, "four resistance numbers above it and four support numbers below it."},
    {10, 3, "You are asked for the forward: the difference between the cash price and"},
    {11, 3, "the three-month cash price, in points. Type a discount with a minus sign"},
    {12, 3, "(-25) and a premium without a plus sign (25)."},
    {13, 3, "The numbers come from the last day in the currency's data file, so the"},
    {14, 3, "file must be current: enter the previous day's figures first."},
    {15, 3, "Results will be in both futures and cash values, so that the same levels"},
    {16, 3, "can be watched on the futures chart and in the cash market. The menu also"},
    {17, 3, "works the same numbers out from a high, low and close that you type in."},
};

// --------------------------------------------------------------- Fibonacci
constexpr PageLine kFibonacci[] = {
    {7, 3, "The daily Fibonacci numbers (choice 11 at the main menu) are seven"},
    {8, 3, "resistance and seven support levels at Fibonacci ratios above and below"},
    {9, 3, "the previous day's close, taken from the currency's data file."},
    {10, 3, "The long-term calculation asks for two reference points, such as a major"},
    {11, 3, "low and the high that followed it, and gives the areas to which a move"},
    {12, 3, "between them may retrace. Results will be in both futures and cash values."},
    {13, 3, "For a short-term view, type the previous day's high and low as the two"},
    {14, 3, "reference points."},
};
// The two rows are the short-term hint, one sentence that begins at the start of row 13. Row 12
// closes the sentence before it, so the paper text ends cleanly there. Rewrapping kFibonacci so
// that a sentence crosses from row 12 into row 13 would cut it in half on paper.
constexpr PrintDifference kFibonacciPrint[] = {
    {13, PrintAs::Omitted},
    {14, PrintAs::Omitted},
};

// ---------------------------------------------------------- spot converter
constexpr PageLine kSpotConverter[] = {
    {7, 3, "Cash traders watch round numbers, such as 1.5000 or 1.6000 units to the"},
    {8, 3, "dollar, and the futures often turn at the same levels. The spot converter"},
    {9, 3, "(choice 12 at the main menu) turns cash prices quoted in units per dollar"},
    {10, 3, "into their futures equivalents. Give it the forward, a starting spot price"},
    {11, 3, "and the number of conversions, and it lists the futures equivalents in"},
    {12, 3, "steps of .001 from the starting price: choose a start and a number that"},
    {13, 3, "cover the spot prices in the range in which you are interested. "},
    {14, 3, "The forward must be expressed in futures terms. STERLING and AUSSIE are"},
    {15, 3, "already quoted in dollars per unit, so the converter does not suit them."},
};
// These are the last two rows of kSpotConverter, with the notes on the forward and on STERLING and
// AUSSIE. The sentence before them ends in row 13, so nothing is cut in the middle. The notes are
// read on the screen only, so a rule that must also reach paper belongs in row 13 or above.
constexpr PrintDifference kSpotConverterPrint[] = {
    {14, PrintAs::Omitted},
    {15, PrintAs::Omitted},
};

// --------------------------------------------------------- miscellaneous 1
constexpr PageLine kMiscellaneous1[] = {
    {5, 30, "CONTRACT HIGH AND LOW"},
    {7, 3, "Choice 7 at the main menu records the high and the low of the current"},
    {8, 3, "contract. Use it only when a new contract high or low has been made, or"},
    {9, 3, "after the rollover to the next contract."},
    {11, 33, "CHART POINTS"},
    {13, 3, "Choice 14 prints up to four resistance and four support levels that you"},
    {14, 3, "read off your own charts, for reference. The printer must be on."},
    {16, 35, "DOS SHELL"},
    {18, 3, "Choice 16 leaves the program for a while to work at the command prompt."},
    {19, 3, "Type exit at the prompt to come back to the main menu."},
};
// The three rows are the section titles, which the screen sets apart by column (30, 33 and 35,
// against 3 for the body text). Those columns suit the screen, so the titles are marked for their
// own treatment on paper. They carry no replacement text here, and a new section needs its title
// row added to this list.
constexpr PrintDifference kMiscellaneous1Print[] = {
    {5, PrintAs::Heading},
    {11, PrintAs::Heading},
    {16, PrintAs::Heading},
};

// --------------------------------------------------------- miscellaneous 2
constexpr PageLine kMiscellaneous2[] = {
    {5, 34, "DATA HISTORY"},
    {7, 3, "Choice 13 lets you look through, correct and print the stored days of"},
    {8, 3, "every currency. The data files are plain text (DM.ASC and so on) and can"},
    {9, 3, "also be edited with a text editor or a word processor that saves text."},
    {11, 29, "BACK UP YOUR DATA!!!!!"},
    {13, 3, "Keep extra copies of the program and of all its data files on another"},
    {14, 3, "disk or in another place, and bring them up to date whenever you have"},
    {15, 3, "entered new figures. The program does not run without its data files,"},
    {16, 3, "and months of typed history cannot be got back once a file is lost or"},
    {17, 3, "damaged."},
};
// Both rows look alike on the screen, a short title with an empty row above and below, but they
// are marked differently for paper: row 5 as a heading, row 11 as inline. The choice cannot be
// derived from the page lines, so it has to be kept here by row number.
constexpr PrintDifference kMiscellaneous2Print[] = {
    {5, PrintAs::Heading},
    {11, PrintAs::Inline},
};

// -------------------------------------------------------- more suggestions
constexpr PageLine kMoreSuggestions[] = {
    {5, 3, "QUOVANT is a tool for finding entry and exit levels: support and"},
    {6, 3, "resistance, and overbought and oversold conditions. It serves the day"},
    {7, 3, "trader and the position trader alike."},
    {8, 3, "No set of numbers can tell you where the market will go. Use the levels"},
    {9, 3, "with caution and discipline: decide on your entry, your exit and your"},
    {10, 3, "stop before you trade, keep to them, and never risk more than you can"},
    {11, 3, "afford to lose."},
    {12, 3, "If a charting program already downloads your quotes, its data can fill"},
    {13, 3, "the QUOVANT data files after conversion: each file holds one line per"},
    {14, 3, "day with the date (YYMMDD), open, high, low, settle, volume and open"},
    {15, 3, "interest, separated by commas, oldest day first, for example:"},
    {16, 3, "910612,.6544,.6561,.6532,.655,24512,61230"},
    {17, 3, "Keep a copy of the files before you convert anything into them."},
};

// -------------------------------------------------------------- disclaimer
constexpr PageLine kDisclaimer[] = {
    {8, 3, "Every care has been taken to make the formulas of this program accurate,"},
    {9, 3, "but its authors accept no responsibility for errors or oversights."},
    {10, 3, "The results are meant to help you plan a trading strategy; they do not"},
    {11, 3, "replace the judgement of an experienced trader."},
    {12, 3, "Trading futures carries a risk of loss. The authors are not liable for"},
    {13, 3, "any direct or consequential loss arising from the use of this program,"},
    {14, 3, "and disclaim all warranties, expressed or implied, including those of"},
    {15, 3, "merchantability and fitness for a particular purpose."},
};

// The value for pages whose paper text has no differences from the screen, eight of the fifteen.
// It is a span and not an array because standard C++ has no arrays of zero elements. A loop over
// it simply runs zero times, so such pages need no special case.
constexpr std::span<const PrintDifference> kSame{};

// Not constexpr: the R.S.I. and P and S pages take their lines from the
// shared texts, which are constant-initialised in their own file.
const GuidePage kPages[] = {
    {Place::Contents,
     {2, 31, "QUOVANT HELP GUIDE"},
     kContents,
     {23, 2, kNavContents},
     true,
     "                               QUOVANT HELP GUIDE",
     2,
     8,
     PrintSpacing::TwoEmptyLines,
     kContentsPrint},
    {Place::GettingStarted,
     {2, 7, "                         GETTING STARTED"},
     kGettingStarted,
     {23, 2, kNavGettingStarted},
     true,
     "                                 GETTING STARTED",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kGettingStartedPrint},
    {Place::DataEntry1,
     {2, 34, "DATA ENTRY"},
     kDataEntry1,
     {22, 2, kNavTopic},
     true,
     "                                  DATA ENTRY",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::DataEntry2,
     {2, 34, "DATA ENTRY"},
     kDataEntry2,
     {20, 2, kNavTopic},
     true,
     "                                  DATA ENTRY",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::DataEntry3,
     {2, 34, "DATA ENTRY"},
     kDataEntry3,
     {23, 2, kNavDataEntry3},
     true,
     "                                  DATA ENTRY",
     0,
     6,
     PrintSpacing::AsOnScreen,
     kDataEntry3Print},
    {Place::MovingAverages,
     {2, 32, "MOVING AVERAGES"},
     kMovingAverages,
     {20, 2, kNavTopic},
     true,
     "                                MOVING AVERAGES",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::RelativeStrength,
     kRsiHelpTitle,
     kRsiHelpLines,
     {20, 2, kNavTopic},
     true,
     "                                     R.S.I.",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::SupportResistance,
     {2, 25, "SUPPORT AND RESISTANCE NUMBERS"},
     kSupportResistance,
     {20, 2, kNavTopic},
     true,
     "                         SUPPORT AND RESISTANCE NUMBERS",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::Fibonacci,
     {2, 31, "FIBONACCI NUMBERS"},
     kFibonacci,
     {20, 2, kNavTopic},
     true,
     "                               FIBONACCI NUMBERS",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kFibonacciPrint},
    {Place::SpotConverter,
     {2, 33, "SPOT CONVERTER"},
     kSpotConverter,
     {20, 2, kNavTopic},
     true,
     "                                 SPOT CONVERTER",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSpotConverterPrint},
    {Place::Miscellaneous1,
     {2, 34, "MISCELLANEOUS"},
     kMiscellaneous1,
     {22, 2, kNavTopic},
     true,
     "                                  MISCELLANEOUS",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kMiscellaneous1Print},
    {Place::ProfitAndSale,
     kProfitHelpTitle,
     kProfitHelpLines,
     {22, 2, kNavTopic},
     false,
     nullptr,
     0,
     0,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::Miscellaneous2,
     {2, 34, "MISCELLANEOUS"},
     kMiscellaneous2,
     {21, 2, kNavTopic},
     true,
     "                                  MISCELLANEOUS",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kMiscellaneous2Print},
    {Place::MoreSuggestions,
     {2, 33, "MORE SUGGESTIONS"},
     kMoreSuggestions,
     {21, 2, kNavTopic},
     true,
     "                                 MORE SUGGESTIONS",
     2,
     6,
     PrintSpacing::AsOnScreen,
     kSame},
    {Place::Disclaimer,
     {2, 35, "DISCLAIMER"},
     kDisclaimer,
     {21, 2, kNavDisclaimer},
     true,
     "                                   DISCLAIMER",
     2,
     8,
     PrintSpacing::AsOnScreen,
     kSame},
};

// ---------------------------------------------------------------- title page
constexpr const char* kBanner[] = {
    "    *****   **   **   *****   **   **    ***    **   **  *******",
    "   **   **  **   **  **   **  **   **   ** **   ***  **  *******",
    "   **   **  **   **  **   **  **   **  **   **  **** **    ***",
    "   **   **  **   **  **   **  **   **  **   **  ** ****    ***",
    "   ** * **  **   **  **   **   ** **   *******  **  ***    ***",
    "   **  **   **   **  **   **    ***    **   **  **   **    ***",
    "    *** **   *****    *****      *     **   **  **   **    ***",
};

// Named because it is used twice, in row 20 of kTitle and by title_notice(), and both must show
// the same words. It has 21 characters and starts at column 30, so it fills columns 30 to 50 and
// sits in the middle of an 80-column row. A longer or shorter notice needs a new column in kTitle.
constexpr const char* kNotice = "COPY AND SHARE FREELY";

// These rows start at 15 because the banner is kept apart in kBanner, without rows or columns of
// its own. A banner of seven lines shown above them must start no lower than row 8, since 8 to 14
// are then taken. A taller banner leaves less room and may need these rows moved down.
constexpr PageLine kTitle[] = {
    {15, 27, "C   U   R   R   E   N   C   Y"},
    {16, 31, "T   R   A   D   E   R"},
    {18, 32, "H E L P   G U I D E"},
    {20, 30, kNotice},
};

// --------------------------------------------------------- subscription page
constexpr const char* kContacts[] = {
    "      The fee, where to send it and how to order quotes and charts",
    "      are given in the README file that came with your copy.",
    "      Every copy passed on should include that README, unaltered.",
    "      If yours has none, your copy is not complete: please ask for",
    "      a complete copy before you subscribe.",
};

// Rows 16 to 20 take their words from kContacts, so the screen and contact_lines() cannot drift
// apart. The number of lines is fixed here, though: a sixth contact would reach contact_lines() by
// itself but needs its own row in this table. Removing one makes kContacts[4] read past the end,
// which the compiler rejects because this table is constexpr. The contacts are placed at column 6
// and begin with six blanks, so their words start at column 12.
constexpr PageLine kSubscription[] = {
    {3, 4, "If you find QUOVANT useful in your trading, please support its further"},
    {4, 4, "development with a subscription: it keeps the program going and pays"},
    {5, 4, "for its updates."},
    {6, 4, "Subscribers receive every change and update of the program for one year"},
    {7, 4, "after they subscribe, and can have the day's quotes of the six currency"},
    {8, 4, "futures sent to them by the makers instead of typing them in."},
    {9, 4, "You are welcome to pass QUOVANT on to other traders free of charge, as"},
    {10, 4, "long as every one of its files is included and no file has been altered:"},
    {11, 4, "a copy with files missing or changed can give wrong levels unnoticed."},
    {12, 4, "Thank you for your support."},
    {14, 6, "                  Please send subscription fee to:"},
    {16, 6, kContacts[0]},
    {17, 6, kContacts[1]},
    {18, 6, kContacts[2]},
    {19, 6, kContacts[3]},
    {20, 6, kContacts[4]},
};

// The paper wording is a text of its own and is not derived from kSubscription. The terms for
// passing copies on are worded differently, and the screen's row 11 has no counterpart here. A
// change to the subscription terms therefore has to be made in both places by hand. The order of
// the array is the order of the lines, and the contacts are not among them.
constexpr const char* kPrintedSubscription[] = {
    "If you find QUOVANT useful in your trading, please support its further",
    "development with a subscription: it keeps the program going and pays",
    "for its updates.",
    "Subscribers receive every change and update of the program for one year",
    "after they subscribe, and can have the day's quotes of the six currency",
    "futures sent to them by the makers instead of typing them in.",
    "You are welcome to pass QUOVANT on to other traders for no more than a",
    "small fee to cover the cost of copying, as long as every one of its files",
    "is included and no file has been altered.",
    "Thank you for your support.",
};

// The spacing is part of the data: the entries without words count as lines of the span, so it has
// six elements for four lines of words. The title carries its own leading blanks, while the
// sentences start at the left edge.
constexpr const char* kClosingAdvert[] = {
    "                     DAILY CHARTS FOR CURRENCY FUTURES TRADERS",
    "",
    "Daily charts of the six currency futures can also be had by subscription,",
    "sent to you by fax or by e-mail after the close, so that the day's levels",
    "can be checked against the chart before the next session opens.",
    "",
};

}  // namespace

// Gives a view of the table itself, in table order from the contents page to the disclaimer,
// without copying. The table lasts as long as the program, so the span may be kept. As kPages is
// not constexpr, it may be filled only at start-up, and a static initialiser in another source
// file should not count on finding it ready.
std::span<const GuidePage> guide_pages() { return kPages; }

// Searches the table from the front and returns the entry itself, which stays valid for the whole
// run. If two entries had the same place, the first would be returned here, while guide_pages()
// would still hold both.
const GuidePage& guide_page(Place place) {
  // The loop variable must be a reference: with a copy, the function would return a reference to a
  // local object that is gone once the call ends.
  for (const GuidePage& page : kPages) {
    // Pages are found by their place and not by using it as an index, so the order of kPages need
    // not follow the order of the Place values. Place::Contents matches at the first comparison,
    // Place::Disclaimer at the fifteenth.
    if (page.place == place) return page;
  }
  // Reached only when no entry matched. A reference has no empty value to return, so a missing
  // page is raised as a programming error. A Place value added without an entry in kPages still
  // compiles and shows up here when that page is asked for.
  throw std::logic_error("the help guide has no page for this place");
}

// Both the characters and the pointers are const because kBanner is constexpr; a span of plain
// const char* could not view it. The lines come without positions, so the caller chooses where
// they go.
std::span<const char* const> title_banner() { return kBanner; }
// The notice is already among these lines, in row 20, so code that writes them all has no need to
// add title_notice().
std::span<const PageLine> title_lines() { return kTitle; }
// Holds the whole screen text with the contacts in place, unlike printed_subscription(), which
// leaves them out.
std::span<const PageLine> subscription_lines() { return kSubscription; }
// Gives the notice alone, without the row and column it has on the title page.
const char* title_notice() { return kNotice; }
// Ten lines without rows or columns; text that should also name the contacts has to take them from
// contact_lines().
std::span<const char* const> printed_subscription() { return kPrintedSubscription; }
// The same five strings that rows 16 to 20 of the subscription page show, each with its leading
// blanks, so a caller that adds an indent of its own moves them further right.
std::span<const char* const> contact_lines() { return kContacts; }
// The span takes its length from the array, so lines can be added to or removed from
// kClosingAdvert without a change here.
std::span<const char* const> closing_advert() { return kClosingAdvert; }

}  // namespace qv

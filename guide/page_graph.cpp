// The page-key graph of the help guide as one table.
#include "guide/page_graph.h"

#include <stdexcept>

namespace qv {

namespace {

using P = Place;

// clang-format off
constexpr PageKeys kGraph[] = {
    // page                  N                     P                     E           O              other keys
    {P::Contents,          P::GettingStarted,    P::Subscription,      P::Contents,          P::Contents,          P::Contents},
    {P::GettingStarted,    P::DataEntry1,        P::Contents,          P::GettingStarted,    P::GettingStarted,    P::GettingStarted},
    {P::DataEntry1,        P::DataEntry2,        P::GettingStarted,    P::DataEntry1,        P::DataEntry1,        P::DataEntry1},
    // Any other key on the second data entry page skips the third.
    {P::DataEntry2,        P::DataEntry3,        P::DataEntry1,        P::MovingAverages,    P::MovingAverages,    P::MovingAverages},
    {P::DataEntry3,        P::MovingAverages,    P::DataEntry2,        P::MovingAverages,    P::MovingAverages,    P::MovingAverages},
    {P::MovingAverages,    P::RelativeStrength,  P::DataEntry3,        P::MovingAverages,    P::MovingAverages,    P::MovingAverages},
    {P::RelativeStrength,  P::SupportResistance, P::MovingAverages,    P::RelativeStrength,  P::RelativeStrength,  P::RelativeStrength},
    {P::SupportResistance, P::Fibonacci,         P::RelativeStrength,  P::SupportResistance, P::SupportResistance, P::SupportResistance},
    {P::Fibonacci,         P::SpotConverter,     P::SupportResistance, P::Fibonacci,         P::Fibonacci,         P::Fibonacci},
    {P::SpotConverter,     P::Miscellaneous1,    P::Fibonacci,         P::SpotConverter,     P::SpotConverter,     P::SpotConverter},
    {P::Miscellaneous1,    P::ProfitAndSale,     P::SpotConverter,     P::Miscellaneous1,    P::Miscellaneous1,    P::Miscellaneous1},
    {P::ProfitAndSale,     P::Miscellaneous2,    P::Miscellaneous1,    P::ProfitAndSale,     P::ProfitAndSale,     P::ProfitAndSale},
    {P::Miscellaneous2,    P::MoreSuggestions,   P::ProfitAndSale,     P::Miscellaneous2,    P::Miscellaneous2,    P::Miscellaneous2},
    {P::MoreSuggestions,   P::Disclaimer,        P::Miscellaneous2,    P::MoreSuggestions,   P::MoreSuggestions,   P::MoreSuggestions},
    // N is no key on the last page: it shows the page again.
    {P::Disclaimer,        P::Disclaimer,        P::MoreSuggestions,   P::Leave,             P::PrintGuide,        P::Disclaimer},
};
// clang-format on

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and callers can keep
// it without copying.
std::span<const PageKeys> page_graph() { return kGraph; }

// Scans the table for the row of `page`, then lets the key choose the column. Nothing is
// remembered between calls; run_help_guide keeps the result as its next place. From DataEntry2,
// 'N' gives DataEntry3, while 'X' gives MovingAverages.
Place next_place(Place page, int key) {
  for (const PageKeys& row : kGraph) {
    if (row.page != page) continue;
    switch (key) {
      // Only capitals match, so an 'n' that had not been upper-cased would fall through to
      // on_other.
      case 'N': return row.on_n;
      case 'P': return row.on_p;
      case 'E': return row.on_e;
      case 'O': return row.on_o;
      // Enter, digits and the 0 that an arrow key sends first all end here. The arrow's second
      // code arrives as a separate key on the next call.
      default: return row.on_other;
    }
  }
  // Reached when `page` has no row, as with Subscription, Leave and PrintGuide. run_help_guide
  // deals with those three in their own cases before it asks for a next place, so a new place that
  // reads page keys needs a row above.
  throw std::logic_error("the help guide reads no page key here");
}

}  // namespace qv

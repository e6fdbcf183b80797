// The pages of the help guide as data: the contents page and the fourteen
// topic pages with their title, text lines, navigation line and the way each
// is copied to the printer; and the texts of the title page, the subscription
// page and the closing block of the printed guide.
#pragma once

#include <span>

#include "helptext/shared_pages.h"

namespace qv {

// Every place the guide can be at: the subscription page, the page-key pages
// in page order, and the two ways out of the disclaimer page.
enum class Place {
  Subscription,
  Contents,
  GettingStarted,
  DataEntry1,
  DataEntry2,
  DataEntry3,
  MovingAverages,
  RelativeStrength,
  SupportResistance,
  Fibonacci,
  SpotConverter,
  Miscellaneous1,
  ProfitAndSale,
  Miscellaneous2,
  MoreSuggestions,
  Disclaimer,
  Leave,       // the thank-you screen, then the program ends
  PrintGuide,  // the whole guide to the printer, then the program ends
};

// How a screen line differs on the printed copy of its page.
enum class PrintAs {
  AsShown,   // the screen text (every line without a difference)
  Omitted,   // screen only
  Replaced,  // printed with another text
  Heading,   // centred, two empty lines before and after
  Inline,    // printed flush with no empty lines around it
};

// One difference of the printed copy, for the screen line on `row`.
struct PrintDifference {
  int row;
  PrintAs as;
  const char* text = nullptr;  // the printed text, for Replaced
};

// How the text lines of a page are spaced on the printed copy.
enum class PrintSpacing {
  AsOnScreen,     // a row left empty on the screen is an empty printer line
  TwoEmptyLines,  // two empty lines between every two lines
};

struct GuidePage {
  Place place;
  PageLine title;  // row 2
  std::span<const PageLine> lines;
  PageLine navigation;  // column 2
  bool framed;          // false: the page sets its own mode and colours, no frame
  // Printed copy; a page with no print title is not printed.
  const char* print_title;
  int empty_after_title;
  int empty_after_page;
  PrintSpacing spacing;
  std::span<const PrintDifference> differences;
};

// The contents page and the fourteen topic pages, in page order.
std::span<const GuidePage> guide_pages();
// The page shown at `place` (Contents to Disclaimer).
const GuidePage& guide_page(Place place);

// Title page.
inline constexpr int kBannerRow = 5;
inline constexpr int kBannerCol = 7;
inline constexpr int kBannerMaxWidth = 67;
std::span<const char* const> title_banner();  // seven rows of "*" and blanks
std::span<const PageLine> title_lines();      // below the banner, without the key prompt
inline constexpr PageLine kTitlePrompt{22, 34, "PRESS ANY KEY"};

// Subscription page.
std::span<const PageLine> subscription_lines();  // the text, its heading, the contact lines
inline constexpr PageLine kSubscriptionPrompt{22, 8, "                         PRESS ANY KEY"};

// Printed guide: the parts that are worded for the paper.
const char* title_notice();                           // the notice line of the title page
std::span<const char* const> printed_subscription();  // ten lines
std::span<const char* const> contact_lines();         // five lines
std::span<const char* const> closing_advert();        // before the contact lines

}  // namespace qv

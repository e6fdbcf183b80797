// The printed copy of the whole help guide, as printer lines: the title
// block, the subscription text, every page but P and S in page order, and the
// closing block that follows once the screen has been cleared.
#pragma once

#include <string>
#include <vector>

#include "guide/guide_pages.h"

namespace qv {

// The title block and the subscription text.
std::vector<std::string> printed_front_matter();
// The printed copy of one page: the rule, its title and its text lines with
// the empty lines around them (none for a page that is not printed).
std::vector<std::string> printed_page(const GuidePage& page);
// Front matter and every printed page, in page order.
std::vector<std::string> printed_guide();
// The closing block: the chart service, the contact lines and the thanks.
std::vector<std::string> printed_closing();

}  // namespace qv

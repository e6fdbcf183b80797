// Where each page key leads: the fixed graph of the help guide's pages. The
// guide does not wrap around: N on the disclaimer and P on the contents page
// do not lead past the ends.
#pragma once

#include <span>

#include "guide/guide_pages.h"

namespace qv {

// One page and where each of its keys leads; a page that shows itself again
// names itself.
struct PageKeys {
  Place page;
  Place on_n;
  Place on_p;
  Place on_e;
  Place on_o;
  Place on_other;
};

// Every page that reads a page key, in page order.
std::span<const PageKeys> page_graph();

// Where `key` (as read_key gives it, letters upper-cased) leads from `page`.
Place next_place(Place page, int key);

}  // namespace qv

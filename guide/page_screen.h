// Drawing the help guide's screens: the title page, the subscription page,
// one contents or topic page from its description, and the thank-you screen.
#pragma once

#include "guide/guide_pages.h"

namespace qv {
class Console;

// The title page from the start: text mode, white on blue, frame, banner and
// the lines below it, with "PRESS ANY KEY" when `with_prompt`.
void show_title_page(Console& con, bool with_prompt);
// The banner and the lines below it on a framed screen (no clearing).
void draw_title_texts(Console& con, bool with_prompt);
void show_subscription_page(Console& con);
// Builds `page` on the screen, navigation line included; reads no key.
void draw_page(Console& con, const GuidePage& page);
void show_thanks(Console& con);

}  // namespace qv

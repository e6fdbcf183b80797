// The help guide program: the title and subscription pages, then the contents
// and topic pages leafed through with the page keys until the user leaves
// from the disclaimer page or prints the whole guide.
#pragma once

namespace qv {
class Console;

void run_help_guide(Console& con);

}  // namespace qv

// The colour roles set on the console.
#include "console/kit/colors.h"

#include "console/model/console.h"

namespace qv {

void use_colors(Console& con, const ColorRole& role) {
  con.set_colors(role.fg, role.bg, role.border);
}

}  // namespace qv

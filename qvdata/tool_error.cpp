// Where a failure of the companion stands.
#include "qvdata/tool_error.h"

namespace qv::data {

std::string where(std::string_view file, long line) {
  std::string s(file);
  if (line > 0) s += " line " + std::to_string(line);
  return s + ": ";
}

}  // namespace qv::data

// A step the indicator screens share: a file number kept open for one step
// of a flow.
#pragma once

#include "console/console.h"

namespace qv {

// Closes a file number opened for reading whatever way the step holding it
// is left: its end, a failure, or a key script or a program that stops.
class ClosingFile {
 public:
  ClosingFile(Console& con, int number) : con_(con), number_(number) {}
  ~ClosingFile() { con_.close_file({number_}); }
  ClosingFile(const ClosingFile&) = delete;
  ClosingFile& operator=(const ClosingFile&) = delete;

 private:
  Console& con_;
  int number_;
};

}  // namespace qv

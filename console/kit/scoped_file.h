// One record file for the length of a scope. Whatever way the scope is left
// (its end, a failure, a key script or a program that stops), a file read is
// closed and a replacement not committed is discarded, the old file kept
// whole; an append not committed is committed if it can be made durable and
// undone otherwise. Committing makes a write final.
#pragma once

#include <string_view>

#include "console/model/console.h"
#include "console/records/record_files.h"

namespace qv {

class ScopedFile {
 public:
  // Opens `name` as `number`; throws what RecordFiles::open throws.
  ScopedFile(RecordFiles& files, std::string_view name, FileMode mode, int number)
      : files_(files), number_(number) {
    files_.open(name, mode, number);
  }
  ScopedFile(Console& con, std::string_view name, FileMode mode, int number)
      : ScopedFile(con.files(), name, mode, number) {}
  // Takes charge of `number` as the steps of the scope open and close it.
  ScopedFile(RecordFiles& files, int number) : files_(files), number_(number) {}
  ScopedFile(Console& con, int number) : ScopedFile(con.files(), number) {}
  ~ScopedFile() { files_.abandon(number_); }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  int number() const { return number_; }
  // Closes the file: a replacement takes the old file's place, an append is
  // made durable. Throws ConsoleError(CannotWrite), the old file kept.
  void commit() { files_.close({number_}); }

 private:
  RecordFiles& files_;
  int number_;
};

}  // namespace qv

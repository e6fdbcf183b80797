// The failures of the console operations, raised as one exception type that
// says what failed and its name (a file, the printer, a program).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qv {

enum class Failure {
  FileNotFound,        // opening a missing file for reading
  FileAlreadyOpen,     // opening a file number that is already open
  FileNotOpen,         // reading or writing a number that is not open
  ReadPastEnd,         // reading when at_end is true
  WrongMode,           // writing to a number opened for reading, reading one opened for writing
  BadValue,            // a value in a record file that is not a number
  CannotRead,          // a file that is there but cannot be read: a folder, a device, an error
  CannotWrite,         // a file that cannot be created, written or replaced: it is as it was
  MayBeWritten,        // a write that failed after its new bytes were in place and could not
                       // be taken back: the file may hold them
  InUse,               // a data file another QUOVANT program is writing: nothing written
  PrinterNotReady,     // the printer cannot take a line
  InterpreterMissing,  // the command interpreter cannot be started
};

// The longest line the framed one-line message holds: 76 columns inside the
// frame. A failure's text and every message line are cut to it.
inline constexpr std::size_t kMessageWidth = 76;

// The causes a caller tells apart within a failure, each a value of its
// own, never told apart by its text: the text (the failure's detail) stands
// in cause_text alone, so that rewording it changes no behaviour.
enum class Cause {
  Other,             // none told apart: the detail, if any, is a system error's text or the like
  ValuesBehindMark,  // BadValue: values behind the end-of-file mark, which a reader stops at
                     // and would never see
  IsAFolder,         // CannotRead: a folder under the file's name
  // CannotWrite refused before anything was written:
  WriteProtected,    // a file whose mode gives no one leave to write it (root included)
  OtherNames,        // a file with other names (hard links) that a replacement would part from it
  LinkLeadsNowhere,  // a symbolic link that leads round in a circle or through too many links
  ChangedSinceRead,  // a file changed on the disk after it was read, where the write would put
                     // back what was read and lose the change
  // InUse: who holds the file (Other: another QUOVANT program).
  HeldByCorrection,  // a data correction, from its first day read to its rebuild
  HeldByQvdata,      // the qvdata tool
  FolderBusy,        // a file not there yet, in a folder where another QUOVANT program is making
                     // one: the file itself is held by no one
};
// The detail a cause gives its failure: "values behind the end-of-file mark",
// "it is a folder", "write-protected", "other names", "link leads nowhere",
// "changed since it was read", "being corrected", "being written by qvdata",
// "another program is making a file in the folder";
// empty for Other.
const char* cause_text(Cause cause);

// Who holds a data file an InUse names, in the screens' words: "DM.ASC IS
// BEING CORRECTED IN QUOVANT", "... IS IN USE BY ANOTHER QUOVANT PROGRAM".
std::string in_use_words(const std::string& name, Cause cause);

// A system error's text (strerror) in the few words of the screens:
// "I/O ERROR", "DISK FULL", ...; any other text in upper case.
std::string short_reason(const std::string& detail);

// A console operation that failed: failure() says what failed, name() the file
// or device, and what() the whole text, as for any other exception.
class ConsoleError : public std::runtime_error {
 public:
  ConsoleError(Failure failure, std::string name, std::string detail = {});
  // A failure of a cause told apart, its detail the cause's text.
  ConsoleError(Failure failure, std::string name, Cause cause);
  Failure failure() const noexcept { return failure_; }
  Cause cause() const noexcept { return cause_; }
  const std::string& name() const noexcept { return name_; }
  const std::string& detail() const noexcept { return detail_; }
  // The text of what() as one line for the screen, in the system's own
  // upper-case style, naming the file or device, e.g. "CANNOT OPEN CHM.ASC":
  // control characters become blanks and it is cut to the frame's width.
  std::string message() const;

 private:
  Failure failure_;
  Cause cause_ = Cause::Other;
  std::string name_;
  std::string detail_;
};

// Raised by the headless terminal when its key script runs out, so that a
// test can never hang waiting for a key. Flows never catch it.
class ScriptExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "key script exhausted"; }
};

// Raised when the user asks the program to stop (Ctrl-C, SIGTERM, SIGHUP):
// unwinding closes every file, and the program restores the terminal.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

}  // namespace qv

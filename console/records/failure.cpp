// Failure texts for the screen: one upper-case line naming what failed.
#include "console/records/failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace qv {

namespace {
// Changes only the ASCII letters a to z, whatever the locale, so the other bytes of a text, such
// as those of UTF-8 letters, pass through as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Works backwards from the text to the error number: the detail must be exactly what strerror
// gives in the current locale. With ENOSPC's text the result is "DISK FULL"; a text matching no
// entry comes back whole, in capitals.
std::string short_reason(const std::string& detail) {
  struct Reason {
    int error;
    const char* words;
  };
  static constexpr Reason kReasons[] = {
      {EIO, "I/O ERROR"},        {ENOSPC, "DISK FULL"},     {EDQUOT, "DISK QUOTA FULL"},
      {EROFS, "READ-ONLY DISK"}, {EACCES, "NO PERMISSION"}, {EPERM, "NO PERMISSION"},
  };
  for (const Reason& r : kReasons) {
    if (detail == std::strerror(r.error)) return r.words;
  }
  return upper(detail);
}

// Any cause but the three tested here, Other included, gets the general wording of the last line.
std::string in_use_words(const std::string& name, Cause cause) {
  if (cause == Cause::HeldByCorrection) return name + " IS BEING CORRECTED IN QUOVANT";
  if (cause == Cause::HeldByQvdata) return name + " IS BEING WRITTEN BY QVDATA";
  if (cause == Cause::FolderBusy) return "ANOTHER QUOVANT PROGRAM IS MAKING A FILE HERE";
  return name + " IS IN USE BY ANOTHER QUOVANT PROGRAM";
}

namespace {

// The switch has no default, so that a compiler can warn when a new Cause is not handled; the
// return behind it serves only a value outside the enumeration.
std::string write_refusal(Cause cause) {
  switch (cause) {
    case Cause::WriteProtected: return " - IT IS WRITE-PROTECTED";
    case Cause::OtherNames: return " - IT HAS HARD LINKS";
    case Cause::LinkLeadsNowhere: return " - ITS LINK LEADS NOWHERE";
    case Cause::ChangedSinceRead: return " - IT CHANGED SINCE IT WAS READ";
    case Cause::Other:
    case Cause::ValuesBehindMark:
    case Cause::IsAFolder:
    case Cause::HeldByCorrection:
    case Cause::HeldByQvdata:
    case Cause::FolderBusy: return "";
  }
  return "";
}

// Builds the text of what(). The detail shows only for CannotRead and PrinterNotReady; a
// CannotWrite takes its ending from the cause alone. CannotRead with IsAFolder ends in " - IT IS A
// FOLDER", the cause's text put in capitals.
std::string describe(Failure what, const std::string& name, const std::string& detail,
                     Cause cause) {
  switch (what) {
    case Failure::FileNotFound: return "CANNOT OPEN " + name;
    case Failure::FileAlreadyOpen: return "FILE " + name + " IS ALREADY OPEN";
    case Failure::FileNotOpen: return "FILE " + name + " IS NOT OPEN";
    case Failure::ReadPastEnd: return "NO MORE RECORDS IN " + name;
    case Failure::WrongMode: return "WRONG FILE MODE FOR " + name;
    case Failure::BadValue:
      if (cause == Cause::ValuesBehindMark) return "DATA BEHIND THE END-OF-FILE MARK IN " + name;
      return "BAD VALUE IN " + name;
    case Failure::CannotRead:
      return "CANNOT READ " + name + (detail.empty() ? "" : " - " + upper(detail));
    case Failure::CannotWrite: return "CANNOT WRITE " + name + write_refusal(cause);
    case Failure::MayBeWritten:
      return "THE NEW LINES MAY BE IN " + name + " - CHECK IT BEFORE WRITING THEM AGAIN";
    case Failure::InUse: return in_use_words(name, cause) + " - TRY AGAIN WHEN IT IS DONE";
    case Failure::PrinterNotReady:
      return detail.empty() ? "PRINTER NOT READY" : "PRINTER NOT READY: " + detail;
    case Failure::InterpreterMissing: return "CANNOT START " + name;
  }
  return "FAILURE";
}
}  // namespace

const char* cause_text(Cause cause) {
  switch (cause) {
    case Cause::Other: return "";
    case Cause::ValuesBehindMark: return "values behind the end-of-file mark";
    case Cause::IsAFolder: return "it is a folder";
    case Cause::WriteProtected: return "write-protected";
    case Cause::OtherNames: return "other names";
    case Cause::LinkLeadsNowhere: return "link leads nowhere";
    case Cause::ChangedSinceRead: return "changed since it was read";
    case Cause::HeldByCorrection: return "being corrected";
    case Cause::HeldByQvdata: return "being written by qvdata";
    case Cause::FolderBusy: return "another program is making a file in the folder";
  }
  return "";
}

// The base class is initialised first, so describe reads name and detail before they are moved
// into the members.
ConsoleError::ConsoleError(Failure failure, std::string name, std::string detail)
    : std::runtime_error(describe(failure, name, detail, Cause::Other)),
      failure_(failure),
      name_(std::move(name)),
      detail_(std::move(detail)) {}

ConsoleError::ConsoleError(Failure failure, std::string name, Cause cause)
    : std::runtime_error(describe(failure, name, cause_text(cause), cause)),
      failure_(failure),
      cause_(cause),
      name_(std::move(name)),
      detail_(cause_text(cause)) {}

std::string ConsoleError::message() const {
  std::string text = what();
  // Keep it to one line inside the frame, printable characters only.
  for (char& c : text) {
    // Without the cast, bytes above 127 would be negative where char is signed, and would be
    // blanked too.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  // The cut takes the end of the text, and what() still holds it whole. The MayBeWritten wording
  // takes 61 characters, so with it a name of up to 15 leaves the line uncut.
  if (text.size() > kMessageWidth) text.resize(kMessageWidth);
  return text;
}

}  // namespace qv

// Failure texts for the screen: one upper-case line naming what failed.
#include "console/records/failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace qv {

namespace {
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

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

std::string in_use_words(const std::string& name, const std::string& detail) {
  if (detail == kHeldByCorrection) return name + " IS BEING CORRECTED IN QUOVANT";
  if (detail == kHeldByQvdata) return name + " IS BEING WRITTEN BY QVDATA";
  return name + " IS IN USE BY ANOTHER QUOVANT PROGRAM";
}

namespace {

std::string write_refusal(const std::string& detail) {
  if (detail == kWriteProtected) return " - IT IS WRITE-PROTECTED";
  if (detail == kOtherNames) return " - IT HAS HARD LINKS";
  if (detail == kLinkLeadsNowhere) return " - ITS LINK LEADS NOWHERE";
  if (detail == kChangedSinceRead) return " - IT CHANGED SINCE IT WAS READ";
  return "";
}

std::string describe(Failure what, const std::string& name, const std::string& detail) {
  switch (what) {
    case Failure::FileNotFound: return "CANNOT OPEN " + name;
    case Failure::FileAlreadyOpen: return "FILE " + name + " IS ALREADY OPEN";
    case Failure::FileNotOpen: return "FILE " + name + " IS NOT OPEN";
    case Failure::ReadPastEnd: return "NO MORE RECORDS IN " + name;
    case Failure::WrongMode: return "WRONG FILE MODE FOR " + name;
    case Failure::BadValue:
      if (detail == kValuesBehindMark) return "DATA BEHIND THE END-OF-FILE MARK IN " + name;
      return "BAD VALUE IN " + name;
    case Failure::CannotRead:
      return "CANNOT READ " + name + (detail.empty() ? "" : " - " + upper(detail));
    case Failure::CannotWrite: return "CANNOT WRITE " + name + write_refusal(detail);
    case Failure::MayBeWritten:
      return "THE NEW LINES MAY BE IN " + name + " - CHECK IT BEFORE WRITING THEM AGAIN";
    case Failure::InUse: return in_use_words(name, detail) + " - TRY AGAIN WHEN IT IS DONE";
    case Failure::PrinterNotReady:
      return detail.empty() ? "PRINTER NOT READY" : "PRINTER NOT READY: " + detail;
    case Failure::InterpreterMissing: return "CANNOT START " + name;
  }
  return "FAILURE";
}
}  // namespace

ConsoleError::ConsoleError(Failure failure, std::string name, std::string detail)
    : std::runtime_error(describe(failure, name, detail)),
      failure_(failure),
      name_(std::move(name)),
      detail_(std::move(detail)) {}

std::string ConsoleError::message() const {
  std::string text = what();
  // Keep it to one line inside the frame, printable characters only.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  if (text.size() > kMessageWidth) text.resize(kMessageWidth);
  return text;
}

}  // namespace qv

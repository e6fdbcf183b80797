// Daily records with their line numbers, through the record files.
#include "qvdata/daily_reader.h"

#include "console/records/failure.h"
#include "console/records/record_file.h"
#include "qvdata/file_form.h"
#include "qvdata/line_reader.h"  // ToolError, where

namespace qv::data {

namespace {
constexpr std::size_t kDailyValues = 7;  // date, open, high, low, settle, volume, open interest

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}
}  // namespace

DailyFileReader::DailyFileReader(const std::filesystem::path& path, std::string shown_name)
    : name_(std::move(shown_name)), files_(folder_of(path)) {
  try {
    files_.open(path.filename().string(), FileMode::Read, kNumber);
  } catch (const ConsoleError& e) {
    throw ToolError(where(name_) + (e.detail() == "it is a folder" ? "is a folder"
                                    : e.detail().empty()           ? e.message()
                                                                   : e.detail()));
  }
}

bool DailyFileReader::next_line_in_file_form(std::string_view& line) {
  RecordFile& f = files_.file(kNumber);
  try {
    // Past the line end of the record before (and refusing values behind
    // the end-of-file mark, as next() does).
    if (f.at_end()) return false;
  } catch (const ConsoleError&) {
    return false;  // next() reads to the same failure and names it
  }
  return f.take_line_in_file_form(kDailyValues, line);
}

bool DailyFileReader::next(DailyRecord& rec) { return read_record(rec, nullptr); }

bool DailyFileReader::next(DailyRecord& rec, std::string& forms) {
  const std::size_t before = forms.size();
  if (read_record(rec, &forms)) return true;
  forms.resize(before);
  return false;
}

bool DailyFileReader::read_record(DailyRecord& rec, std::string* forms) {
  RecordFile& f = files_.file(kNumber);
  int taken = 0;  // values of the record read so far
  try {
    if (f.at_end()) return false;
    DailyRecord r;
    for (float* field : daily_fields(r)) {
      *field = f.read_number();
      if (taken++ == 0) {
        record_line_ = f.value_line();
      } else if (forms) {
        *forms += ',';
        if (!append_file_form_of_text(*forms, f.value_text())) append_file_form(*forms, *field);
      }
    }
    rec = r;
    return true;
  } catch (const ConsoleError& e) {
    if (e.failure() == Failure::ReadPastEnd) {
      throw ToolError(where(name_, f.value_line()) + "the last record has only " +
                      std::to_string(taken) + " of its 7 values");
    }
    if (e.detail() == kValuesBehindMark) {
      // Hidden from every reader, and cut off by none: the user must look.
      throw ToolError(where(name_, f.mark_line()) + "values behind the end-of-file mark (code 26)");
    }
    if (e.failure() != Failure::BadValue) {
      throw ToolError(where(name_) + (e.detail().empty() ? e.message() : e.detail()));
    }
    const std::string_view text = f.value_text().substr(0, 40);
    const std::string shown = f.value_quoted() ? '"' + std::string(text) + '"' : std::string(text);
    throw ToolError(where(name_, f.value_line()) + "'" + shown + "' is not a number");
  }
}

}  // namespace qv::data

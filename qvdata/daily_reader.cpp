// Daily records with their line numbers.
#include "qvdata/daily_reader.h"

#include "console/number_format.h"

namespace qv::data {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

DailyFileReader::DailyFileReader(const std::filesystem::path& path, std::string shown_name)
    : lines_(path, std::move(shown_name), true) {}

// A value ends at a blank, a comma or the line end; after it, blanks and at
// most one comma are passed over, so ",," holds an empty value (0) while a
// comma at the end of a line adds none.
bool DailyFileReader::next_value(float& v) {
  for (;;) {
    while (!rest_.empty() && is_blank(rest_.front())) rest_.remove_prefix(1);
    if (!rest_.empty()) break;
    if (!lines_.next(rest_)) {
      if (lines_.values_behind_mark()) {
        // Hidden from every reader, and cut off by none: the user must look.
        throw ToolError(where(lines_.name(), lines_.mark_line()) +
                        "values behind the end-of-file mark (code 26)");
      }
      return false;
    }
  }
  value_line_ = lines_.line_number();
  std::size_t n = 0;
  while (n < rest_.size() && rest_[n] != ',' && !is_blank(rest_[n])) ++n;
  const std::string_view token = rest_.substr(0, n);
  rest_.remove_prefix(n);
  while (!rest_.empty() && is_blank(rest_.front())) rest_.remove_prefix(1);
  if (!rest_.empty() && rest_.front() == ',') rest_.remove_prefix(1);
  const std::optional<float> parsed =
      !token.empty() && token.front() == '"' ? std::nullopt : parse_file_number(token);
  if (!parsed) {
    throw ToolError(where(lines_.name(), value_line_) + "'" + std::string(token.substr(0, 40)) +
                    "' is not a number");
  }
  v = *parsed;
  return true;
}

bool DailyFileReader::next(DailyRecord& rec) {
  DailyRecord r;
  float* fields[] = {&r.date, &r.open, &r.high, &r.low, &r.close, &r.volume, &r.open_interest};
  for (int i = 0; i < 7; ++i) {
    if (!next_value(*fields[i])) {
      if (i == 0) return false;
      throw ToolError(where(lines_.name(), value_line_) + "the last record has only " +
                      std::to_string(i) + " of its 7 values");
    }
    if (i == 0) record_line_ = value_line_;
  }
  rec = r;
  return true;
}

}  // namespace qv::data

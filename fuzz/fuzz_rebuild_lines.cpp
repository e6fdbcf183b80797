// Fuzz target: the lines a daily file is rebuilt from, taken whole at once
// (append_file_form_lines, with its checks of a whole line, of a word and of
// the text), must be exactly what the rule gives line by line: from the
// start, each line of the chosen number of values separated by single
// commas and ended by LF or CR LF whose every value is read off its text in
// file form, written with those forms and CR LF, up to the first line that
// is not such; and each form read off a text is what reading the value and
// formatting it by its exact digits gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/records/number_format.h"

namespace {

// The rule, one line and one value at a time: the line written, or nothing
// when the line at `at` is not such a line.
std::optional<std::string> line_by_rule(std::string_view bytes, std::size_t at, std::size_t count,
                                        std::size_t& next) {
  const std::size_t lf = bytes.find('\n', at);
  if (lf == std::string_view::npos) return std::nullopt;
  std::string_view text = bytes.substr(at, lf - at);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string written;
  std::size_t values = 0;
  for (std::size_t from = 0;; ++values) {
    const std::size_t comma = text.find(',', from);
    const std::string_view token =
        text.substr(from, comma == std::string_view::npos ? comma : comma - from);
    char form[qv::kFileFormRoom];
    const std::size_t n = qv::file_form_of_text(token, form);
    if (n == 0) return std::nullopt;
    const std::optional<float> value = qv::parse_file_number(token);
    if (!value || qv::format_file_exact(*value) != std::string_view(form, n)) __builtin_trap();
    if (values > 0) written += ',';
    written.append(form, n);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (values + 1 != count) return std::nullopt;
  next = lf + 1;
  return written + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = 1 + data[0] % 8;  // the first byte: values a line
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out = "x";  // what was there stays in front
  const qv::FileFormLines got = qv::append_file_form_lines(bytes, count, out);

  std::string expected = "x";
  std::size_t at = 0;
  std::size_t lines = 0;
  for (std::size_t next = 0; at < bytes.size(); at = next, ++lines) {
    const std::optional<std::string> line = line_by_rule(bytes, at, count, next);
    if (!line) break;
    expected += *line;
  }
  if (got.bytes != at || got.lines != lines || out != expected) __builtin_trap();
  return 0;
}

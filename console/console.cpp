// The console operations: printing with the fitting rule, print zones and the
// three destinations; the keyboard routines with their echo and "Redo from
// start"; the command interpreter; text record files by file number.
#include "console/console.h"

#include <algorithm>
#include <vector>

#include "console/number_format.h"
#include "console/record_file.h"
#include "console/terminal.h"

namespace qv {

namespace {
constexpr int kZoneWidth = 14;
constexpr int kLastZoneStart = 57;

// Where the zone ending moves a cursor standing at 1-based `col`: the start
// of the next zone, or 0 for "the next row" (from column 57 on).
int next_zone_start(int col) {
  for (int z = 1 + kZoneWidth; z <= kLastZoneStart; z += kZoneWidth) {
    if (z > col) return z;
  }
  return 0;
}

std::uint8_t upper(int key) {
  if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(key - 'a' + 'A');
  return static_cast<std::uint8_t>(key);
}

// A print to a file number fails at once when the number was opened for
// reading (one that is not open fails in open_number), not later when the
// line is ended or the file closed.
void check_printable(const RecordFile& f) {
  if (f.mode() == FileMode::Read) throw ConsoleError(Failure::WrongMode, f.name());
}

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kEscape = 27;
}  // namespace

Console::Console(Platform platform) : platform_(std::move(platform)) {}

Console::~Console() = default;  // open files: appends closed, replacements discarded

void Console::set_text_mode() {
  // The 80 x 25 colour text mode is the only mode there is; selecting it
  // clears the screen as the adapter did.
  screen_.clear(static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_));
}

void Console::clear_screen() {
  screen_.clear(static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_));
}

void Console::set_colors(int fg, int bg, std::optional<int> border) {
  fg_ = std::clamp(fg, 0, 15);
  bg_ = std::clamp(bg, 0, 7);
  if (border) border_ = std::clamp(*border, 0, 15);
}

void Console::locate(int row, int col) { screen_.locate(row, col); }

void Console::print_text(std::string_view text, Ending ending, Dest dest) {
  put_item(text, ending, dest);
}

void Console::print_number(float value, Ending ending, Dest dest) {
  put_item(format_standard(value), ending, dest);
}

void Console::print_masked(std::string_view mask, float value, Ending ending, Dest dest) {
  put_item(format_masked(mask, value), ending, dest);
}

void Console::print_spaces(int n, Dest dest) {
  if (n <= 0) return;
  const std::string blanks(static_cast<std::size_t>(n), ' ');
  if (dest.is_screen()) {
    for (char c : blanks) screen_.put(static_cast<std::uint8_t>(c), fg_, bg_);
  } else {
    if (!dest.is_printer()) check_printable(open_number(dest.file_number()));
    // Blanks are not an item: no fitting, they simply run on.
    LineState& line = dest.is_printer() ? printer_line_ : file_lines_[dest.file_number()];
    for (char c : blanks) {
      if (line.text.size() == static_cast<std::size_t>(kCols)) emit_line(dest);
      line.text.push_back(c);
    }
  }
}

void Console::put_item(std::string_view item, Ending ending, Dest dest) {
  if (dest.is_screen()) {
    put_on_screen(item, ending);
  } else {
    if (!dest.is_printer()) check_printable(open_number(dest.file_number()));
    put_on_line(item, ending, dest);
  }
}

void Console::put_on_screen(std::string_view item, Ending ending) {
  const auto fg = static_cast<std::uint8_t>(fg_);
  const auto bg = static_cast<std::uint8_t>(bg_);
  // Fitting rule: an item that does not fit the rest of the row starts on
  // the next one, unless it already starts at column 1.
  const int used = screen_.used();
  if (used > 0 && static_cast<int>(item.size()) > kCols - used) screen_.newline(fg, bg);
  for (char c : item) screen_.put(static_cast<std::uint8_t>(c), fg, bg);
  switch (ending) {
    case Ending::Newline: screen_.newline(fg, bg); break;
    case Ending::Stay: break;
    case Ending::Zone: {
      const int zone = screen_.wrap_pending() ? 0 : next_zone_start(screen_.col());
      if (zone == 0) {
        screen_.newline(fg, bg);
      } else {
        while (screen_.col() < zone) screen_.put(' ', fg, bg);
      }
      break;
    }
  }
}

void Console::put_on_line(std::string_view item, Ending ending, Dest dest) {
  LineState& line = dest.is_printer() ? printer_line_ : file_lines_[dest.file_number()];
  const int used = static_cast<int>(line.text.size());
  if (used > 0 && static_cast<int>(item.size()) > kCols - used) emit_line(dest);
  for (char c : item) {
    if (line.text.size() == static_cast<std::size_t>(kCols)) emit_line(dest);
    line.text.push_back(c);
  }
  switch (ending) {
    case Ending::Newline: emit_line(dest); break;
    case Ending::Stay: break;
    case Ending::Zone: {
      const int zone = next_zone_start(static_cast<int>(line.text.size()) + 1);
      if (zone == 0) {
        emit_line(dest);
      } else {
        line.text.resize(static_cast<std::size_t>(zone - 1), ' ');
      }
      break;
    }
  }
}

void Console::emit_line(Dest dest) {
  if (dest.is_printer()) {
    std::string text = std::move(printer_line_.text);
    printer_line_.text.clear();
    // The screen as it stands is shown while the printer works.
    if (!printout_open_) present();
    printout_open_ = true;
    platform_.printer->write_line(text);
  } else {
    LineState& line = file_lines_[dest.file_number()];
    std::string text = std::move(line.text);
    line.text.clear();
    open_number(dest.file_number()).write_line(text);
  }
}

void Console::end_printout() {
  if (!printout_open_) return;
  printout_open_ = false;
  platform_.printer->end_printout();
}

void Console::present() {
  if (words_held_ && screen_.version() != held_version_) {
    // The screen is about to change under a failed command's words: they
    // are read first.
    if (take_key() == 0) take_key();
  }
  platform_.terminal->present(screen_, border_);
}

int Console::take_key() {
  words_held_ = false;
  return platform_.terminal->get_key();
}

int Console::read_key() {
  end_printout();
  present();
  const int key = take_key();
  if (after_zero_) {
    after_zero_ = false;  // the scan code of an arrow or function key
    return key;
  }
  if (key == 0) after_zero_ = true;
  return upper(key);
}

void Console::wait_any_key() {
  end_printout();
  present();
  // An arrow or function key is one key here: both of its codes are taken.
  if (take_key() == 0) take_key();
}

std::string Console::edit_line() {
  std::string line;
  const auto fg = static_cast<std::uint8_t>(fg_);
  const auto bg = static_cast<std::uint8_t>(bg_);
  for (;;) {
    present();
    const int key = take_key();
    if (key == kEnter) break;
    if (key == 0) {
      take_key();  // arrow and function keys do not edit
    } else if (key == kBackspace || key == 127) {
      if (!line.empty()) {
        line.pop_back();
        screen_.erase_back(fg, bg);
      }
    } else if (key == kEscape) {
      while (!line.empty()) {
        line.pop_back();
        screen_.erase_back(fg, bg);
      }
    } else if (key >= 32 && key != 127 && key <= 255 && line.size() < kMaxTypedLine) {
      // Only printable characters are stored and echoed; control codes
      // typed by mistake are dropped.
      line.push_back(static_cast<char>(key));
      screen_.put(static_cast<std::uint8_t>(key), fg, bg);
    }
  }
  screen_.newline(fg, bg);
  return line;
}

float Console::read_number(std::string_view prompt) {
  end_printout();
  for (;;) {
    std::string shown(prompt);
    shown += "? ";
    put_on_screen(shown, Ending::Stay);
    const std::string line = edit_line();
    if (std::optional<float> v = parse_typed_number(line)) return *v;
    put_on_screen("Redo from start", Ending::Newline);
  }
}

std::string Console::read_text(std::string_view prompt) {
  end_printout();
  for (;;) {
    std::string shown(prompt);
    shown += "? ";
    put_on_screen(shown, Ending::Stay);
    std::string line = edit_line();
    if (line.find(',') == std::string::npos) {
      const auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos) return {};
      return line.substr(first, line.find_last_not_of(" \t") - first + 1);
    }
    put_on_screen("Redo from start", Ending::Newline);
  }
}

void Console::run_command(std::string_view command_line) {
  end_printout();
  present();
  const LaunchResult r =
      platform_.launcher->run(std::string(command_line), *platform_.terminal, screen_, fg_, bg_);
  if (r == LaunchResult::Ran) return;
  if (r == LaunchResult::NotFound) {
    put_on_screen("Bad command or file name", Ending::Newline);
    platform_.terminal->present(screen_, border_);
  }
  // The words of a command that failed stay on the screen until a key,
  // before anything else is shown over them.
  words_held_ = true;
  held_version_ = screen_.version();
}

void Console::pause_ms(int ms) {
  end_printout();
  present();
  platform_.terminal->pause_ms(ms);
}

RecordFile& Console::open_number(int number) {
  auto it = files_.find(number);
  if (it == files_.end()) throw ConsoleError(Failure::FileNotOpen, "#" + std::to_string(number));
  return *it->second;
}

void Console::open_file(std::string_view name, FileMode mode, int number) {
  if (files_.count(number)) {
    throw ConsoleError(Failure::FileAlreadyOpen, "#" + std::to_string(number));
  }
  files_[number] = RecordFile::open(platform_.data_dir, name, mode);
  file_lines_.erase(number);
}

void Console::close_file(std::initializer_list<int> numbers) {
  std::optional<ConsoleError> first_failure;
  for (int n : numbers) {
    auto it = files_.find(n);
    if (it == files_.end()) continue;
    std::unique_ptr<RecordFile> f = std::move(it->second);
    files_.erase(it);
    auto line = file_lines_.find(n);
    try {
      if (line != file_lines_.end() && !line->second.text.empty()) f->write_line(line->second.text);
      f->commit();
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
    if (line != file_lines_.end()) file_lines_.erase(line);
  }
  if (first_failure) throw *first_failure;
}

void Console::close_all_files() {
  std::optional<ConsoleError> first_failure;
  while (!files_.empty()) {
    try {
      close_file({files_.begin()->first});
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
  }
  if (first_failure) throw *first_failure;
}

void Console::abandon_files() {
  files_.clear();
  file_lines_.clear();
}

bool Console::is_open(int number) const { return files_.count(number) != 0; }

void Console::write_record(int number, std::initializer_list<RecordValue> values) {
  RecordFile& f = open_number(number);
  std::string line;
  bool first = true;
  for (const RecordValue& v : values) {
    if (!first) line += ',';
    first = false;
    if (const float* x = std::get_if<float>(&v)) {
      line += format_file(*x);
    } else {
      line += '"';
      line += std::get<std::string>(v);
      line += '"';
    }
  }
  f.write_line(line);
}

void Console::flush_file(int number) { open_number(number).flush(); }

void Console::read_values(int number, std::initializer_list<ValueTarget> targets) {
  RecordFile& f = open_number(number);
  for (const ValueTarget& t : targets) {
    if (float* const* x = std::get_if<float*>(&t)) {
      **x = f.read_number();
    } else {
      *std::get<std::string*>(t) = f.read_text();
    }
  }
}

void Console::copy_records(int from, int to, std::size_t count) {
  RecordFile& in = open_number(from);
  RecordFile& out = open_number(to);
  while (!in.at_end()) {
    std::string_view line;
    if (in.take_line_in_file_form(count, line)) {
      out.write_line(line);
      continue;
    }
    record_line_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) record_line_ += ',';
      record_line_ += in.read_number_in_file_form();
    }
    out.write_line(record_line_);
  }
}

void Console::read_last_records(int number, std::size_t count, std::size_t records,
                                const std::function<void(std::span<const float>)>& each) {
  open_number(number).read_last_records(count, records, each);
}

void Console::read_to_last_record(int number, std::initializer_list<float*> targets) {
  RecordFile& f = open_number(number);
  std::vector<float> record;
  record.reserve(targets.size());
  for (float* t : targets) record.push_back(*t);
  f.read_to_last_record(record);
  auto v = record.begin();
  for (float* t : targets) *t = *v++;
}

bool Console::at_end(int number) { return open_number(number).at_end(); }

void Console::delete_file(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path p = resolve_data_file(platform_.data_dir, name);
  if (!std::filesystem::is_regular_file(p, ec)) {
    throw ConsoleError(Failure::FileNotFound, std::string(name));
  }
  if (!std::filesystem::remove(p, ec)) throw ConsoleError(Failure::CannotWrite, std::string(name));
}

}  // namespace qv

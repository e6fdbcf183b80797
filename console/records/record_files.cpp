// Record files by number: each number stands for one open RecordFile.
#include "console/records/record_files.h"

#include <optional>
#include <vector>

#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"

namespace qv {

namespace {
// Gives an error about a number that has no open file something to show: 12 becomes "#12".
std::string number_name(int number) {
  std::string name = std::to_string(number);
  name.insert(name.begin(), '#');
  return name;
}
}  // namespace

RecordFiles::RecordFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

// Defined here, where RecordFile is a complete type; the header only declares it, and destroying
// the unique_ptrs in files_ needs the full definition.
RecordFiles::~RecordFiles() = default;

// The reference lasts only until the number is closed or abandoned, as files_ owns the object.
RecordFile& RecordFiles::file(int number) {
  auto it = files_.find(number);
  if (it == files_.end()) throw ConsoleError(Failure::FileNotOpen, number_name(number));
  return *it->second;
}

void RecordFiles::open(std::string_view name, FileMode mode, int number) {
  if (files_.count(number)) throw ConsoleError(Failure::FileAlreadyOpen, number_name(number));
  // The right side of the assignment is evaluated first, so when RecordFile::open throws, no null
  // entry is left under the number and it still counts as not open.
  files_[number] = RecordFile::open(dir_, name, mode);
  lines_.erase(number);
}

void RecordFiles::close(std::initializer_list<int> numbers) {
  std::optional<ConsoleError> first_failure;
  for (int n : numbers) {
    auto it = files_.find(n);
    if (it == files_.end()) continue;
    // Taken out of the map before anything can fail, so the number is free again even when the
    // write or the commit throws. A number that is not open, or is listed twice, is skipped above.
    std::unique_ptr<RecordFile> f = std::move(it->second);
    files_.erase(it);
    auto line = lines_.find(n);
    try {
      // Text still waiting from print_line becomes the file's last line; an empty one adds no
      // blank line.
      if (line != lines_.end() && !line->second.empty()) f->write_line(line->second);
      f->commit();
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
    if (line != lines_.end()) lines_.erase(line);
  }
  if (first_failure) throw *first_failure;
}

// Works in two phases: first every pending print line is written, then all files are committed in
// one call. A failed write in the first phase means none of them is committed.
void RecordFiles::close_together(std::initializer_list<int> numbers) {
  std::vector<std::unique_ptr<RecordFile>> files;
  std::optional<ConsoleError> first_failure;
  for (int n : numbers) {
    auto it = files_.find(n);
    if (it == files_.end()) continue;
    files.push_back(std::move(it->second));
    files_.erase(it);
    auto line = lines_.find(n);
    if (line == lines_.end()) continue;
    try {
      if (!line->second.empty()) files.back()->write_line(line->second);
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
    lines_.erase(line);
  }
  if (first_failure) throw *first_failure;  // the replacements are discarded, the old files kept
  // Plain pointers for the call; `files` keeps ownership until it returns.
  std::vector<RecordFile*> together;
  for (const auto& f : files) together.push_back(f.get());
  RecordFile::commit_together(together);
}

void RecordFiles::close_all() {
  std::optional<ConsoleError> first_failure;
  while (!files_.empty()) {
    try {
      // close() erases the entry before it can throw a ConsoleError, so the map shrinks on each
      // pass and the loop ends even if every file fails.
      close({files_.begin()->first});
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
  }
  if (first_failure) throw *first_failure;
}

void RecordFiles::abandon() {
  files_.clear();
  lines_.clear();
}

void RecordFiles::abandon(int number) {
  files_.erase(number);
  lines_.erase(number);
}

bool RecordFiles::is_open(int number) const { return files_.count(number) != 0; }

std::vector<int> RecordFiles::open_numbers() const {
  std::vector<int> numbers;
  for (const auto& [number, file] : files_) numbers.push_back(number);
  return numbers;
}

// Text values are put in quotes and numbers are not: the texts AB and C give "AB","C".
void RecordFiles::write_record(int number, std::initializer_list<RecordValue> values) {
  RecordFile& f = file(number);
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

void RecordFiles::flush(int number) { file(number).flush(); }

// Targets are filled one by one, so a failure partway leaves the earlier ones already changed,
// unlike read_to_last_record.
void RecordFiles::read_values(int number, std::initializer_list<ValueTarget> targets) {
  RecordFile& f = file(number);
  for (const ValueTarget& t : targets) {
    if (float* const* x = std::get_if<float*>(&t)) {
      **x = f.read_number();
    } else {
      *std::get<std::string*>(t) = f.read_text();
    }
  }
}

void RecordFiles::read_to_last_record(int number, std::initializer_list<float*> targets) {
  RecordFile& f = file(number);
  std::vector<float> record;
  record.reserve(targets.size());
  // The current values go in first and are copied back only after the read returns; that is how an
  // empty file or an exception leaves the targets as they were.
  for (float* t : targets) record.push_back(*t);
  f.read_to_last_record(record);
  auto v = record.begin();
  for (float* t : targets) *t = *v++;
}

bool RecordFiles::at_end(int number) { return file(number).at_end(); }

std::string& RecordFiles::print_line(int number) {
  const RecordFile& f = file(number);
  if (f.mode() == FileMode::Read) throw ConsoleError(Failure::WrongMode, f.name());
  // Creates an empty line on first use. Map entries do not move, so the reference survives
  // printing to other numbers.
  return lines_[number];
}

void RecordFiles::end_print_line(int number) {
  RecordFile& f = file(number);
  // Emptied before the write, so a failed write does not leave the text to be written again by
  // close(). Unlike there, an empty line is written too.
  std::string text = std::move(lines_[number]);
  lines_[number].clear();
  f.write_line(text);
}

std::size_t RecordFiles::copy_records(int from, int to, std::size_t count) {
  RecordFile& in = file(from);
  RecordFile& out = file(to);
  // The lines written, handed over a run at a time.
  constexpr std::size_t kRun = 32 * 1024;
  std::string& lines = record_line_;
  // Also drops whatever an earlier call left behind when it threw; the capacity stays.
  lines.clear();
  std::size_t records = 0;
  while (!in.at_end()) {
    // The lines of the buffer read so far at once, where each value's file
    // form is read off its text; value by value where one is not.
    if (const std::size_t taken = in.take_lines_in_file_form(count, lines)) {
      records += taken;
    } else {
      // With a count of 3, commas go before the second and third values only.
      for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) lines += ',';
        lines += in.read_number_in_file_form();
      }
      lines += "\r\n";
      ++records;
    }
    // Checked after whole records are added, so a run can exceed kRun but never splits a record.
    if (lines.size() >= kRun) out.write_lines(lines);
  }
  if (!lines.empty()) out.write_lines(lines);
  return records;
}

void RecordFiles::read_last_records(int number, std::size_t count, std::size_t records,
                                    const std::function<void(std::span<const float>)>& each) {
  file(number).read_last_records(count, records, each);
}

}  // namespace qv

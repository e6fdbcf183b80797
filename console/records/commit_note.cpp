// The program's own hidden names and the commit note's text, read as
// strictly as it is written.
#include "console/records/commit_note.h"

#include <algorithm>

#include "console/records/case_blind.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kTempWord = ".quovant-new.";
constexpr std::string_view kNoteWord = ".quovant-pair";
constexpr std::string_view kRefusedWord = ".quovant-refused";
constexpr std::size_t kLongestNote = 64 * 1024;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The components of a path that say where it is: "." and empty ones left out.
std::vector<std::string> steps_of(const fs::path& p) {
  std::vector<std::string> steps;
  for (const fs::path& part : p) {
    const std::string s = part.string();
    if (!s.empty() && s != ".") steps.push_back(s);
  }
  return steps;
}

// A name of a note line: a plain name as it stands, or the whole path an
// earlier run wrote, taken as its plain name when it lies directly in the
// data folder. Empty for anything else.
std::string plain_name_of(std::string_view line, const fs::path& folder) {
  if (line.empty() || line.front() != '/') return is_plain_name(line) ? std::string(line) : "";
  std::vector<std::string> steps = steps_of(fs::path(std::string(line)));
  if (steps.empty()) return "";
  std::string name = steps.back();
  steps.pop_back();
  if (!folder.is_absolute() || steps != steps_of(folder) || !is_plain_name(name)) return "";
  return name;
}
}  // namespace

std::string temp_prefix_of(std::string_view file) {
  std::string prefix = ".";
  prefix += file;
  prefix += kTempWord;
  return prefix;
}

bool is_temp_of(std::string_view name, std::string_view file) {
  const std::string prefix = temp_prefix_of(file);
  return name.size() == prefix.size() + kTempSuffix && name.substr(0, prefix.size()) == prefix;
}

std::string_view temp_owner(std::string_view name) {
  if (name.size() < 2 + kTempWord.size() + kTempSuffix || name.front() != '.') return {};
  const std::size_t word = name.size() - kTempSuffix - kTempWord.size();
  if (name.substr(word, kTempWord.size()) != kTempWord) return {};
  return name.substr(1, word - 1);
}

bool is_marked_temp(std::string_view name) { return !temp_owner(name).empty(); }

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\0' || c == '\n'; });
}

std::string note_name_of(std::string_view file) {
  std::string name = ".";
  name += file;
  name += kNoteWord;
  return name;
}

bool is_note(std::string_view name) {
  return name.size() > 1 + kNoteWord.size() && name.front() == '.' && ends_with(name, kNoteWord);
}

std::string refused_name_of(std::string_view note, int attempt) {
  std::string name(
      note.substr(0, note.size() - (ends_with(note, kNoteWord) ? kNoteWord.size() : 0)));
  name += kRefusedWord;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name;
}

std::string note_text(const NoteEntries& entries) {
  std::string text;
  for (const NoteEntry& e : entries) {
    text += e.replacement;
    text += '\n';
    text += e.file;
    text += '\n';
  }
  text += "end\n";
  return text;
}

std::optional<NoteEntries> read_note(std::string_view text, std::string_view note,
                                     const fs::path& folder, const FileSets& sets) {
  if (text.size() > kLongestNote) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos) return std::nullopt;  // never whole: not written by a rename
    lines.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  if (lines.size() < 3 || lines.back() != "end" || lines.size() % 2 != 1) return std::nullopt;
  NoteEntries entries;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    NoteEntry e{plain_name_of(lines[i], folder), plain_name_of(lines[i + 1], folder)};
    if (e.replacement.empty() || e.file.empty() || !is_marked_temp(e.replacement)) {
      return std::nullopt;
    }
    entries.push_back(std::move(e));
  }
  // The files are exactly one set, each of them once, and the note is
  // named after one of them.
  for (const std::vector<std::string>& set : sets) {
    if (set.size() != entries.size()) continue;
    std::vector<bool> named(set.size(), false);
    bool all = true;
    for (const NoteEntry& e : entries) {
      std::size_t i = 0;
      while (i < set.size() && (named[i] || !same_ignoring_case(set[i], e.file))) ++i;
      if (i == set.size()) {
        all = false;
        break;
      }
      named[i] = true;
    }
    const bool named_after = std::any_of(
        set.begin(), set.end(), [&](const std::string& f) { return note_name_of(f) == note; });
    if (all && named_after) return entries;
  }
  return std::nullopt;
}

}  // namespace qv

// The program's own hidden files beside a data file, and the commit note of
// replacements made together. Nothing found in a data folder is an
// instruction: a file counts as the program's own only when it has exactly
// the names and the form the program gives its own files, and a commit note
// is followed only when it names exactly what the program itself writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A replacement or backup of the data file FILE: ".FILE.quovant-new.XXXXXX"
// beside it. The program's own word in the name keeps every clean-up away
// from a user's ".FILE.backup" or ".FILE.saved1".
std::string temp_prefix_of(std::string_view file);  // ".FILE.quovant-new."
inline constexpr std::size_t kTempSuffix = 6;       // the XXXXXX
bool is_temp_of(std::string_view name, std::string_view file);
// FILE for a name of that form, empty for any other name.
std::string_view temp_owner(std::string_view name);
bool is_marked_temp(std::string_view name);

// A name of a file directly in its folder: no folder part, not "." or "..",
// nothing a line of a note could not hold.
bool is_plain_name(std::string_view name);

// The commit note of replacements made together: ".FILE.quovant-pair"
// beside the first of them, FILE being the name the program opens it by.
std::string note_name_of(std::string_view file);
bool is_note(std::string_view name);
// Where a note the program did not write is kept aside for the user to
// look at (a note is never followed, nor removed, once it is there):
// ".FILE.quovant-refused", then ".FILE.quovant-refused-2" to "-9".
std::string refused_name_of(std::string_view note, int attempt);

// The sets of data files a program replaces together, each set by the names
// the program opens them by (the averages and yesterday's index of one
// currency). A note naming anything else is not the program's own.
using FileSets = std::vector<std::vector<std::string>>;

// One replacement of a note: the replacement's name beside the file it
// belongs to, and the data file's name in the data folder. Both plain names.
struct NoteEntry {
  std::string replacement;
  std::string file;
  bool operator==(const NoteEntry&) const = default;
};
using NoteEntries = std::vector<NoteEntry>;

// The note's text: each replacement and its file on lines of their own,
// then "end".
std::string note_text(const NoteEntries& entries);

// The entries of the note `note` (its own name) holding `text`, when it is
// one the program writes: each name plain, each replacement of the program's
// own form, the files exactly one of `sets` (each once, the note named after
// one of them). Notes of earlier runs that named the same files by their
// whole paths are read as well when every path lies plainly in `folder`
// (the data folder's absolute path). Anything else: nullopt.
std::optional<NoteEntries> read_note(std::string_view text, std::string_view note,
                                     const std::filesystem::path& folder, const FileSets& sets);

// Said on the screen when a note was kept aside and nothing moved.
inline constexpr const char* kForeignNoteMessage =
    "A COMMIT NOTE IN THIS FOLDER WAS NOT WRITTEN BY QUOVANT - NOTHING MOVED";

}  // namespace qv

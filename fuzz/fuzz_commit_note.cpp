// Fuzz target: the reading of a commit note found in the data folder. The
// first byte picks the note's own name, the rest is its text. A note is
// taken only as the program writes one: every name plain (no folder part,
// no "..", nothing outside the data folder), every replacement of the
// program's own form, the files exactly one set, each once, the note named
// after one of them; and what is taken, written again, reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/records/case_blind.h"
#include "console/records/commit_note.h"

namespace {

const qv::FileSets kSets = {{"DRSI.ASC", "DRSI1.ASC"}, {"SRSI.ASC", "SRSI1.ASC"}};
const char* const kNotes[] = {".DRSI.ASC.quovant-pair", ".DRSI1.ASC.quovant-pair",
                              ".SRSI.ASC.quovant-pair", ".DM.ASC.quovant-pair"};

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n  note of %zu bytes: \"%.*s\"\n", what, text.size(),
               static_cast<int>(std::min<std::size_t>(text.size(), 400)), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string note = kNotes[data[0] % std::size(kNotes)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path folder = "/data/folder";
  const auto entries = qv::read_note(text, note, folder, kSets);
  if (!entries) return 0;

  for (const qv::NoteEntry& e : *entries) {
    if (!qv::is_plain_name(e.replacement) || !qv::is_plain_name(e.file)) {
      fail("a name with a folder part taken", text);
    }
    if (!qv::is_marked_temp(e.replacement)) fail("a replacement not of the program's form", text);
  }
  const auto is_set = [&](const std::vector<std::string>& set) {
    if (set.size() != entries->size()) return false;
    for (const std::string& name : set) {
      const auto n = std::count_if(entries->begin(), entries->end(), [&](const qv::NoteEntry& e) {
        return qv::same_ignoring_case(e.file, name);
      });
      if (n != 1) return false;
    }
    return std::any_of(set.begin(), set.end(),
                       [&](const std::string& name) { return qv::note_name_of(name) == note; });
  };
  if (std::none_of(kSets.begin(), kSets.end(), is_set)) fail("files of no set taken", text);
  const auto again = qv::read_note(qv::note_text(*entries), note, folder, kSets);
  if (!again || *again != *entries) fail("written again, the note reads otherwise", text);
  return 0;
}

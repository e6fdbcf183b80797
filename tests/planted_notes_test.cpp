// Commit notes QVMAIN did not write, planted in its data folder (a folder
// shared with others, data files unpacked from someone's archive): through
// the start and through the R.S.I. screen, nothing moves, inside the data
// folder or outside it. Each note is kept aside under a marked name and the
// screen says so in one line; the program's own note beside them is still
// followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/records/commit_note.h"
#include "console/records/posix_calls.h"
#include "console/testing/headless.h"
#include "indicators/rsi_screen.h"
#include "main/startup.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// What stands in a folder: each name's bytes, or the link it is.
using Folder = std::map<std::string, std::string>;

Folder contents(const fs::path& dir) {
  Folder found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (fs::is_symlink(e.symlink_status())) {
      found[name] = "-> " + fs::read_symlink(e.path()).string();
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      found[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return found;
}

// The framed line that a note was kept aside.
bool says_so(const Headless& h) { return h.row(12).find(kForeignNoteMessage) != std::string::npos; }

void put(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// How the note names its files: `D/` stands for the data folder's whole
// path, `E/` for the other folder's.
struct Planted {
  const char* what;
  const char* note;  // its name in the data folder
  const char* text;
  bool ours;  // the program's own: followed
};

const Planted kPlanted[] = {
    {"the program's own note", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     true},
    {"the program's own note of an earlier run, by whole paths", ".DRSI.ASC.quovant-pair",
     "D/.DRSI.ASC.quovant-new.AAAAAA\nD/DRSI.ASC\nD/.DRSI1.ASC.quovant-new.BBBBBB\nD/DRSI1.ASC\n"
     "end\n",
     true},
    {"a file of the data folder moved over one outside it", ".DM.ASC.quovant-pair",
     "D/planted.txt\nE/victim.txt\nend\n", false},
    {"an outside target", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nE/victim.txt\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     false},
    {"an outside source", ".DRSI.ASC.quovant-pair",
     "E/planted.txt\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n", false},
    {"an outside file's replacement over its file, by whole paths", ".DRSI.ASC.quovant-pair",
     "E/.victim.txt.quovant-new.CCCCCC\nE/victim.txt\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\n"
     "end\n",
     false},
    {"relative paths", ".DM.ASC.quovant-pair",
     "../elsewhere/planted.txt\n../elsewhere/victim.txt\nend\n", false},
    {"relative paths into the data folder", ".DRSI.ASC.quovant-pair",
     "./.DRSI.ASC.quovant-new.AAAAAA\n./DRSI.ASC\n./.DRSI1.ASC.quovant-new.BBBBBB\n./DRSI1.ASC\n"
     "end\n",
     false},
    {"a file from elsewhere over DM.ASC", ".DM.ASC.quovant-pair", "E/planted.txt\nD/DM.ASC\nend\n",
     false},
    {"a data file over another", ".DM.ASC.quovant-pair", "SF.ASC\nDM.ASC\nend\n", false},
    {"a daily file's replacement over the daily file", ".DM.ASC.quovant-pair",
     ".DM.ASC.quovant-new.DDDDDD\nDM.ASC\nend\n", false},
    {"another file's replacement over an R.S.I. file", ".DRSI.ASC.quovant-pair",
     ".SF.ASC.quovant-new.EEEEEE\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     false},
    {"a journal of three names", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nend\n", false},
    {"a journal naming a user's own file as the source", ".DRSI.ASC.quovant-pair",
     "notes.txt\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n", false},
    {"a journal naming a user's own file as the target", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nnotes.txt\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     false},
    {"one file of the pair alone", ".DRSI1.ASC.quovant-pair",
     ".DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n", false},
    {"the pair and a third file", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\n"
     ".DM.ASC.quovant-new.DDDDDD\nDM.ASC\nend\n",
     false},
    {"the files of two currencies", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.SRSI1.ASC.quovant-new.FFFFFF\nSRSI1.ASC\nend\n",
     false},
    {"the pair under another file's name", ".DM.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     false},
    {"a replacement that is a link to a file elsewhere", ".DRSI.ASC.quovant-pair",
     ".DRSI.ASC.quovant-new.LLLLLL\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\nend\n",
     false},
    {"a note never whole", ".DRSI.ASC.quovant-pair", ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.A", false},
};

std::string with_paths(std::string text, const fs::path& data, const fs::path& other) {
  for (const auto& [mark, dir] : {std::pair{"D/", data}, std::pair{"E/", other}}) {
    for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos;) {
      if (at > 0 && text[at - 1] != '\n') {
        ++at;
        continue;
      }
      const std::string path = dir.string() + "/";
      text.replace(at, 2, path);
      at += path.size();
    }
  }
  return text;
}

struct PlantedNotes : ::testing::Test {
  Headless h;
  fs::path other = h.dir().parent_path() / (h.dir().filename().string() + "-elsewhere");

  void SetUp() override { plant(); }
  void TearDown() override { fs::remove_all(other); }

  // Both folders as each case starts.
  void plant() {
    for (const fs::path& dir : {h.dir(), other}) {
      fs::create_directories(dir);
      for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    }
    put(other / "victim.txt", "the victim's own\n");
    put(other / "planted.txt", "planted\n");
    put(other / ".victim.txt.quovant-new.CCCCCC", "planted beside the victim\n");
    put(other / "note",
        ".DRSI.ASC.quovant-new.AAAAAA\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\n"
        "DRSI1.ASC\nend\n");
    h.write_file("DM.ASC", "910612,.65,.66,.64,.655,100,200\r\n");
    h.write_file("SF.ASC", "910612,.75,.76,.74,.755,100,200\r\n");
    h.write_file("DRSI.ASC", " 7             3 \r\n");
    h.write_file("DRSI1.ASC", "50\r\n");
    h.write_file("SRSI1.ASC", "40\r\n");
    h.write_file("planted.txt", "planted in the data folder\n");
    h.write_file("notes.txt", "the user's notes\n");
    h.write_file(".DRSI.ASC.quovant-new.AAAAAA", " 8             2 \r\n");
    h.write_file(".DRSI1.ASC.quovant-new.BBBBBB", "80\r\n");
    h.write_file(".DM.ASC.quovant-new.DDDDDD", "planted daily\r\n");
    h.write_file(".SF.ASC.quovant-new.EEEEEE", "planted daily\r\n");
    h.write_file(".SRSI1.ASC.quovant-new.FFFFFF", "10\r\n");
    fs::create_symlink(other / "planted.txt", h.dir() / ".DRSI.ASC.quovant-new.LLLLLL");
  }

  // The data folder as it must be after the note: followed or kept aside;
  // `tidied` when the start also removed the program's own leftovers.
  Folder wanted(const Folder& before, const Planted& p, bool tidied) const {
    Folder want = before;
    const std::string text = want.at(p.note);
    want.erase(p.note);
    if (p.ours) {
      want["DRSI.ASC"] = want.at(".DRSI.ASC.quovant-new.AAAAAA");
      want["DRSI1.ASC"] = want.at(".DRSI1.ASC.quovant-new.BBBBBB");
      want.erase(".DRSI.ASC.quovant-new.AAAAAA");
      want.erase(".DRSI1.ASC.quovant-new.BBBBBB");
    } else {
      want[refused_name_of(p.note, 1)] = text;
    }
    if (tidied) {
      std::erase_if(want, [](const auto& kv) {
        return is_marked_temp(kv.first) && kv.second.rfind("-> ", 0) != 0;
      });
    }
    return want;
  }
};

TEST_F(PlantedNotes, NothingMovesThroughTheStart) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    plant();
    const fs::path note = h.dir() / p.note;
    put(note, with_paths(p.text, fs::absolute(h.dir()), other));
    const Folder before = contents(h.dir());
    const Folder outside = contents(other);
    // Waiting for the key under the message, or gone on to the start-up.
    const bool went_on = h.run([&] { tidy_data_folder_at_start(h.console()); });
    EXPECT_EQ(went_on, p.ours);
    EXPECT_EQ(says_so(h), !p.ours) << h.text();
    EXPECT_EQ(contents(h.dir()), wanted(before, p, true));
    EXPECT_EQ(contents(other), outside);
  }
}

TEST_F(PlantedNotes, NothingMovesThroughTheRsiScreen) {
  for (const Planted& p : kPlanted) {
    SCOPED_TRACE(p.what);
    plant();
    put(h.dir() / p.note, with_paths(p.text, fs::absolute(h.dir()), other));
    const Folder before = contents(h.dir());
    const Folder outside = contents(other);
    h.type("1\r");  // D MARK: its pair is finished before either file is read
    EXPECT_FALSE(h.run([&] { run_relative_strength(h.console()); }));
    if (p.ours) {
      EXPECT_NE(h.text().find("WOULD YOU LIKE TO SEE YESTERDAY'S RSI?"), std::string::npos)
          << h.text();
    } else {
      EXPECT_TRUE(says_so(h)) << h.text();
    }
    EXPECT_EQ(contents(h.dir()), wanted(before, p, false));
    EXPECT_EQ(contents(other), outside);
  }
}

// A note that is a link to a note elsewhere is no note of the program's:
// the link is kept aside as it is, and the file it leads to stays.
TEST_F(PlantedNotes, ANoteThatIsALinkIsKeptAsideAsALink) {
  fs::create_symlink(other / "note", h.dir() / ".DRSI.ASC.quovant-pair");
  const Folder outside = contents(other);
  EXPECT_FALSE(h.run([&] { tidy_data_folder_at_start(h.console()); }));
  EXPECT_TRUE(says_so(h)) << h.text();
  EXPECT_EQ(h.read_file("DRSI.ASC"), " 7             3 \r\n");
  EXPECT_EQ(fs::read_symlink(h.dir() / ".DRSI.ASC.quovant-refused"), other / "note");
  EXPECT_EQ(contents(other), outside);
}

// A note no one may read, named after no R.S.I. file (the only notes the
// program writes), is no note of the program's: it is kept aside unread,
// nothing moves, and the R.S.I. screen reads the files as they stand
// instead of refusing them for a save that never was.
TEST_F(PlantedNotes, ANoteThatCannotBeReadIsKeptAside) {
  struct NoteUnreadable : PosixCalls {
    int open(const char* path, int flags, mode_t mode) override {
      if (fs::path(path).filename().string().ends_with(".quovant-pair")) {
        errno = EACCES;
        return -1;
      }
      return PosixCalls::open(path, flags, mode);
    }
  } calls;
  const UsePosixCalls use(calls);
  for (const char* note : {".DM.ASC.quovant-pair", ".FOO.quovant-pair"}) {
    SCOPED_TRACE(note);
    plant();
    put(h.dir() / note, "planted.txt\nDRSI.ASC\nend\n");
    const Folder before = contents(h.dir());
    const Folder outside = contents(other);
    h.type("1\r");  // D MARK
    EXPECT_FALSE(h.run([&] { run_relative_strength(h.console()); }));
    EXPECT_TRUE(says_so(h)) << h.text();
    Folder want = before;
    want[refused_name_of(note, 1)] = want.at(note);
    want.erase(note);
    EXPECT_EQ(contents(h.dir()), want);
    EXPECT_EQ(contents(other), outside);
  }
}

// An R.S.I. file that is a link to a file elsewhere has its replacement
// beside that file, where the program writes it; one someone else put
// there (owned by another user, neither the one running the program nor
// the file's owner) is not followed: the file elsewhere stays as it was.
// The program's own replacement there is followed as before.
TEST_F(PlantedNotes, AReplacementBesideALinkedFileIsFollowedOnlyWhenItsWriterCouldHaveMadeIt) {
  for (const bool someone_else : {false, true}) {
    SCOPED_TRACE(someone_else ? "someone else's replacement" : "the program's own replacement");
    plant();
    fs::remove(h.dir() / "DRSI.ASC");
    fs::create_symlink(other / "victim.txt", h.dir() / "DRSI.ASC");
    const fs::path planted = other / ".victim.txt.quovant-new.CCCCCC";
    if (someone_else && ::chown(planted.c_str(), 65534, 65534) != 0) {
      GTEST_SKIP() << "giving a file another owner needs the superuser";
    }
    put(h.dir() / ".DRSI.ASC.quovant-pair",
        ".victim.txt.quovant-new.CCCCCC\nDRSI.ASC\n.DRSI1.ASC.quovant-new.BBBBBB\nDRSI1.ASC\n"
        "end\n");
    const Folder outside = contents(other);
    const bool went_on = h.run([&] { tidy_data_folder_at_start(h.console()); });
    EXPECT_EQ(went_on, !someone_else);
    EXPECT_EQ(says_so(h), someone_else) << h.text();
    EXPECT_EQ(read_file_bytes(other / "victim.txt"),
              someone_else ? "the victim's own\n" : "planted beside the victim\n");
    if (someone_else) {
      EXPECT_EQ(contents(other), outside);
    }
  }
}

// A second note kept aside does not take the place of the first.
TEST_F(PlantedNotes, NotesKeptAsideKeepTheirOwnNames) {
  for (const char* text : {"first\n", "second\n"}) {
    put(h.dir() / ".DM.ASC.quovant-pair", text);
    h.run([&] { tidy_data_folder_at_start(h.console()); });
  }
  EXPECT_EQ(h.read_file(".DM.ASC.quovant-refused"), "first\n");
  EXPECT_EQ(h.read_file(".DM.ASC.quovant-refused-2"), "second\n");
  EXPECT_FALSE(h.file_exists(".DM.ASC.quovant-pair"));
}

}  // namespace
}  // namespace qv

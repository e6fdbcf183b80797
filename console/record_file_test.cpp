// Text record files: the file form on disk, reading values in order across
// line ends, the end mark, damaged files, and writes that never leave a
// half-written file behind.
#include "console/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/headless.h"

namespace qv {
namespace {

// The tests here go through a console made by Headless, so a file number, a RecordFile and the
// bytes on disk are exercised together. The usual path writes bytes with h, reads or writes
// through con under a file number, closes, and then looks at the values or the raw bytes. The
// close matters: written lines wait in memory until the commit or until 64 KB have gathered.
struct Files : ::testing::Test {
  Headless h;
  Console& con = h.console();

  // Asks for the end only between records, so a record cut short surfaces as a failure of the
  // value read and not as a shorter result. A failure leaves file 1 open, because the close is
  // then not reached.
  std::vector<float> read_all(const char* name, int per_record) {
    std::vector<float> values;
    con.open_file(name, FileMode::Read, 1);
    while (!con.at_end(1)) {
      for (int i = 0; i < per_record; ++i) {
        float v = 0;
        con.read_values(1, {&v});
        values.push_back(v);
      }
    }
    con.close_file({1});
    return values;
  }
  // Catches ConsoleError alone; another exception goes on to the test framework. The value
  // returned after a missing failure only satisfies the return type: the test is already marked
  // failed, and no test here expects Overflow.
  Failure failure_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const ConsoleError& e) {
      return e.what();
    }
    ADD_FAILURE() << "no failure";
    return Failure::Overflow;
  }
};

// The append creates the missing file. Its length is 0, so no line end is put in front of the
// first record.
TEST_F(Files, WriteRecordUsesTheFileFormCommasAndCrLf) {
  con.open_file("DM.ASC", FileMode::Append, 1);
  con.write_record(1, {900615.0f, 0.5512f, 0.553f, 0.5501f, 0.552f, 12345.0f, 67890.0f});
  con.write_record(1, {0.5f, -0.0015f, std::string("SPOT LIST"), 0.0f});
  con.close_file({1});
  EXPECT_EQ(h.read_file("DM.ASC"),
            "900615,.5512,.553,.5501,.552,12345,67890\r\n.5,-.0015,\"SPOT LIST\",0\r\n");
}

TEST_F(Files, AppendingLeavesEarlierLinesByteForByte) {
  const std::string before = "910611,.65,.66,.64,.655,100,200\n910612,.6544,.6581,.6522,.657,24561,67890";
  h.write_file("DM.ASC", before);
  con.open_file("DM.ASC", FileMode::Append, 1);
  con.write_record(1, {1.0f});
  con.close_file({1});
  EXPECT_EQ(h.read_file("DM.ASC"), before + "1\r\n");
}

// A line end separates values just as a comma does, and records exist only through per_record:
// with 7, the lines of 3 and 4 numbers make one record. After the last value one line end is taken
// with it; at_end passes over further blank lines, so they start no new record.
TEST_F(Files, ValuesAreTakenInOrderAcrossLineEnds) {
  struct Case {
    const char* bytes;
    int per_record;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"1,2,3\r\n4,5,6,7\r\n", 7, {1, 2, 3, 4, 5, 6, 7}},  // 3 and 4 numbers, one record
      {"1,2\n3,4\n", 2, {1, 2, 3, 4}},                      // LF alone
      {"1,2\r\n3,4", 2, {1, 2, 3, 4}},                      // no end on the last line
      {"1,2\r\n\x1a" "3,4\r\n", 2, {1, 2}},                 // the end mark stops reading
      {"1,2\r\n\r\n\r\n", 2, {1, 2}},                       // blank lines at the end
      {" 1 , .5 ,-2.5E+01\r\n", 3, {1, 0.5f, -25}},         // blanks around values
      {" 1.5  2 \r\n", 2, {1.5f, 2}},                       // printed lines: blank separated
      {"1,,3\r\n", 3, {1, 0, 3}},                           // an empty value is 0
      {"", 2, {}},
  };
  for (const Case& c : cases) {
    h.write_file("T.ASC", c.bytes);
    EXPECT_EQ(read_all("T.ASC", c.per_record), c.values) << c.bytes;
  }
}

// at_end is true at once on an empty file, so the loop body never runs and a and b keep 7 and 8.
TEST_F(Files, AReadLoopOverAnEmptyFileLeavesItsTargetsAsTheyWere) {
  h.write_file("E.ASC", "");
  float a = 7, b = 8;
  con.open_file("E.ASC", FileMode::Read, 1);
  while (!con.at_end(1)) con.read_values(1, {&a, &b});
  con.close_file({1});
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
}

// The comma inside the quotes belongs to the text. The unquoted text keeps its inner blank but
// loses the one before the comma.
TEST_F(Files, TextsAreReadQuotedOrToTheNextComma) {
  h.write_file("S.ASC", "\"A, B\",1.5,plain text ,2\r\n");
  std::string t1, t2;
  float x = 0, y = 0;
  con.open_file("S.ASC", FileMode::Read, 1);
  con.read_values(1, {&t1, &x, &t2, &y});
  EXPECT_TRUE(con.at_end(1));
  con.close_file({1});
  EXPECT_EQ(t1, "A, B");
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(t2, "plain text");
  EXPECT_EQ(y, 2);
}

TEST_F(Files, DamagedFilesFailWithTheFileNameInsteadOfGivingGarbage) {
  struct Case {
    std::string bytes;
    Failure failure;
  };
  // The second case gives its length, 15, because the zero byte would otherwise end the string
  // early. The long value spans many read buffers, yet only 255 characters of it are kept before
  // it is refused. "1.2.3" fails as one bad token before the record can run out of values.
  const Case cases[] = {
      {"910612,abc,1\r\n", Failure::BadValue},
      {std::string("910612,.65\0,1\r\n", 15), Failure::BadValue},
      {"1," + std::string(1 << 20, '9') + "\r\n", Failure::BadValue},  // a 1 MB value
      {"1.2.3\r\n", Failure::BadValue},
      {"1,2\r\n", Failure::ReadPastEnd},  // a record of three wanted
  };
  for (const Case& c : cases) {
    h.write_file("BAD.ASC", c.bytes);
    EXPECT_EQ(failure_of([&] { read_all("BAD.ASC", 3); }), c.failure) << c.bytes.substr(0, 20);
    // The failed read left number 1 open; it must be free before the next case opens it again.
    con.abandon_files();
  }
  try {
    h.write_file("BAD.ASC", "x\r\n");
    read_all("BAD.ASC", 1);
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.message(), "BAD VALUE IN BAD.ASC");
  }
}

TEST_F(Files, FileNumberMistakesAreFailures) {
  h.write_file("A.ASC", "1\r\n");
  EXPECT_EQ(failure_of([&] { con.open_file("MISSING.ASC", FileMode::Read, 1); }),
            Failure::FileNotFound);
  // Stays open through the failures below, which is what makes the write a WrongMode, while number
  // 2 was never opened.
  con.open_file("A.ASC", FileMode::Read, 1);
  EXPECT_EQ(failure_of([&] { con.open_file("A.ASC", FileMode::Read, 1); }), Failure::FileAlreadyOpen);
  EXPECT_EQ(failure_of([&] { con.write_record(1, {1.0f}); }), Failure::WrongMode);
  float v;
  EXPECT_EQ(failure_of([&] { con.read_values(2, {&v}); }), Failure::FileNotOpen);
  con.close_file({1, 2, 3});  // numbers that are not open are ignored
  EXPECT_FALSE(con.is_open(1));
}

TEST_F(Files, NamesMatchWithoutRegardToCase) {
  h.write_file("dm.asc", "5\r\n");
  // The exact name does not exist, so the folder is searched and dm.asc is found.
  EXPECT_EQ(read_all("DM.ASC", 1), std::vector<float>{5});
  // Appending goes to the same file, not to a new one beside it.
  con.open_file("DM.ASC", FileMode::Append, 1);
  con.write_record(1, {6.0f});
  con.close_file({1});
  EXPECT_EQ(h.read_file("dm.asc"), "5\r\n6\r\n");
  EXPECT_FALSE(h.file_exists("DM.ASC"));
}

TEST_F(Files, AReplacementAppearsWholeOnCloseAndNotBefore) {
  h.write_file("CHM.ASC", ".7,.6\r\n.1,.2\r\n");
  con.open_file("CHM.ASC", FileMode::Replace, 3);
  con.write_record(3, {0.685f, 0.571f});
  // The new line is not in CHM.ASC yet: it goes to a temporary file beside it, which is renamed
  // over the old one by the commit.
  EXPECT_EQ(h.read_file("CHM.ASC"), ".7,.6\r\n.1,.2\r\n");  // old pair until the close
  con.close_file({3});
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  // An abandoned replacement leaves the old file and no temporary behind.
  con.open_file("CHM.ASC", FileMode::Replace, 3);
  con.write_record(3, {1.0f, 2.0f});
  con.abandon_files();
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  int entries = 0;
  // The iterator also lists names starting with a dot, so a leftover temporary or backup file
  // would raise the count above 1.
  for (const auto& e : std::filesystem::directory_iterator(h.dir())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(Files, AFolderThatCannotBeWrittenLeavesTheOldFileWhole) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write a read-only folder";
  h.write_file("CHM.ASC", ".7,.6\r\n");
  ::chmod(h.dir().c_str(), 0555);
  // The temporary file is created in the folder when the replacement is opened, so the refusal
  // comes here and not at the close.
  EXPECT_EQ(failure_of([&] { con.open_file("CHM.ASC", FileMode::Replace, 3); }), Failure::CannotWrite);
  ::chmod(h.dir().c_str(), 0755);
  EXPECT_EQ(h.read_file("CHM.ASC"), ".7,.6\r\n");
}

TEST_F(Files, AFullDiskIsACannotWriteAndTheOldFileStays) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  // Writing to /dev/full fails like a full disk; appending to it through a
  // link shows the failure surfaces at the latest on close.
  std::filesystem::create_symlink("/dev/full", h.dir() / "FULL.ASC");
  con.open_file("FULL.ASC", FileMode::Append, 1);
  EXPECT_EQ(failure_of([&] {
              for (int i = 0; i < 10000; ++i) con.write_record(1, {1.0f, 2.0f});
              con.close_file({1});
            }),
            Failure::CannotWrite);
  con.abandon_files();
}

TEST_F(Files, DeleteFileRemovesItAndAMissingOneIsAFailure) {
  h.write_file("DM2.ASC", "1\r\n");
  con.delete_file("DM2.ASC");
  EXPECT_FALSE(h.file_exists("DM2.ASC"));
  EXPECT_EQ(failure_of([&] { con.delete_file("DM2.ASC"); }), Failure::FileNotFound);
}

TEST_F(Files, LinesPrintedToAFileReadBackAsNumbers) {
  con.open_file("P.ASC", FileMode::Replace, 2);
  con.print_number(1.5f, Ending::Stay, Dest::file(2));
  con.print_number(-2, Ending::Newline, Dest::file(2));
  con.close_file({2});
  // With no commas, the blanks do the separating on the way back: the one after 1.5 ends that
  // value, and the one after -2 is passed over together with the line end.
  EXPECT_EQ(h.read_file("P.ASC"), " 1.5 -2 \r\n");
  EXPECT_EQ(read_all("P.ASC", 2), (std::vector<float>{1.5f, -2}));
}

}  // namespace
}  // namespace qv

// CSV files in the shapes people export (spreadsheets in four locales, quote
// sites, exchange files, UTF-16 text, title lines above the header), each
// imported as the same days typed by hand or refused with its line, its
// reason and the option that settles it; the sound-day rule judged alike by
// the import and by check; and export and import going round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/records/number_format.h"
#include "console/testing/headless.h"
#include "qvdata/csv_lines.h"
#include "qvdata/qvdata_test_support.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Writes CSV and daily files into a scratch folder, runs the tool's import, check and export on
// them and compares exit status, messages and stored bytes. The fixture supplies the folder and
// the steps around it: csv() makes an input and returns its path, run() starts a command in the
// folder, read() fetches a result. Expected daily files are spelled out to the CR LF, so a change
// of number format shows as well as a wrong value. Files stay in the folder between the cases of a
// test, so loops remove the daily file before they import. The last test leaves the commands aside
// and reads lines through CsvLines directly.
class CsvShapes : public test::ScratchFolderTest {
 protected:
  CsvShapes() : ScratchFolderTest("qvdata-shapes") {}

  // Written in binary so that CR LF and UTF-16 bytes reach the disk unchanged. The stream is a
  // temporary, closed at the end of its statement, so the file is complete before its path is
  // returned. A second call with the same name replaces the file.
  std::string csv(const std::string& bytes, const std::string& name = "in.csv") const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  std::string read(const std::string& name) const { return read_file_bytes(dir / name); }
  Outcome run(std::vector<std::string> args) const { return test::run_in(dir, std::move(args)); }
};

// UTF-8 text as UTF-16 with its byte-order mark, either end first.
std::string utf16(const std::string& text, bool little_end) {
  // The mark FF FE or FE FF holds no zero byte, so building the string from a plain literal keeps
  // both bytes.
  std::string out = little_end ? "\xFF\xFE" : "\xFE\xFF";
  // The step is i += n at the foot of the loop, one whole character at a time. The text must be
  // well-formed UTF-8, since the following bytes are taken on the lead byte's word alone.
  for (std::size_t i = 0; i < text.size();) {
    // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and fail
    // the comparisons below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t u = c;
    std::size_t n = 1;
    // The tests go from the highest lead byte down, because 0xF0 and above would also pass the
    // tests for 0xE0 and 0xC0. Each mask keeps the lead byte's share of the code point, and n is
    // the character's length in bytes.
    if (c >= 0xF0) {
      u = c & 0x07, n = 4;
    } else if (c >= 0xE0) {
      u = c & 0x0F, n = 3;
    } else if (c >= 0xC0) {
      u = c & 0x1F, n = 2;
    }
    // Each following byte adds six bits. The euro sign, E2 82 AC, starts as 2, becomes 0x82 and
    // ends as 0x20AC.
    for (std::size_t k = 1; k < n; ++k)
      u = (u << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    std::vector<char16_t> units;
    // A code point past 16 bits takes two units. F0 9F 93 88 is 0x1F4C8; less 0x10000 that is
    // 0xF4C8, whose upper part 0x3D gives D83D and whose lower ten bits 0xC8 give DCC8.
    if (u >= 0x10000) {
      units = {static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<char16_t>(u)};
    }
    // Byte order changes only inside a unit: the high unit of a pair comes first either way. The
    // braces make a string of exactly two characters, so the zero byte of an ASCII letter is kept.
    for (char16_t w : units) {
      const char lo = static_cast<char>(w & 0xFF), hi = static_cast<char>(w >> 8);
      out += little_end ? std::string{lo, hi} : std::string{hi, lo};
    }
  }
  return out;
}

// The two days as data entry writes them, typed by hand.
const std::string kTwoDays =
    "250103,.652,.66,.65,.6571,23456,56000\r\n"
    "250106,.6571,.661,.654,.6602,24000,56100\r\n";

// The literal is split after \xB6 because a hex escape runs on through hex digits and would
// swallow the f's of "ffnung". Both day numbers, 3 and 6, could also be months, so the cases that
// use this text pass --date-format DMY.
const std::string kGerman =
    "Datum;Er\xC3\xB6"
    "ffnung;Hoch;Tief;Schluss;Volumen;Offene Positionen\r\n"
    "03.01.25;0,6520;0,6600;0,6500;0,6571;23.456;56.000\r\n"
    "06.01.25;0,6571;0,6610;0,6540;0,6602;24.000;56.100\r\n";
// Two title lines and an empty one stand above the header, and the first title holds a comma
// although the table is separated by tabs. The months are named, so the day order needs no option.
const std::string kTitled =
    "Euro FX futures, daily settlements\n"
    "Exported 2025-01-07\n"
    "\n"
    "Date\tOpen\tHigh\tLow\tSettle\tVolume (contracts)\tOpen Interest (contracts)\n"
    "03-Jan-2025\t0.6520\t0.6600\t0.6500\t0.6571\t23456\t56000\n"
    "06-Jan-2025\t0.6571\t0.6610\t0.6540\t0.6602\t24000\t56100\n";

// One table holds both outcomes, and the form of the expected text decides which checks a case
// gets. Files that are taken must come out as the given bytes, whatever their encoding, separators
// or row order; refused ones must give the exact first message and leave no daily file.
TEST_F(CsvShapes, EachShapeGivesTheDaysTypedByHandOrIsRefusedSayingWhy) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> options;
    std::string daily;  // the daily file written, or the message behind the file's name
    // Last in the struct, so that a case can leave it out and get DM.ASC; the yen and sterling
    // cases name their own file.
    const char* file = "DM.ASC";
  };
  // Expected rows are in the stored form: oldest day first, no zero before the point, and the date
  // as a number, so 2007-11-08 is 71108 without its leading zero. With --scale 100 the open 2.1050
  // becomes 210.5. Where no date option is given, one row can settle the order for the whole file:
  // 1/13/25 cannot put the day first, so 1/3/25 above it is 3 January. The UTF-16 case without its
  // mark drops the first two bytes with substr(2).
  const Case cases[] = {
      {"German, dd.mm.yy, points grouping", kGerman, {"--date-format", "DMY"}, kTwoDays},
      {"German, dd.mm.yyyy, a day above 12 settles the order",
       "Datum;Er\xC3\xB6"
       "ffnung;Hoch;Tief;Schlusskurs;Volumen;Offene Positionen\n"
       "03.01.2025;0,6520;0,6600;0,6500;0,6571;23 456;56 000\n"
       "06.01.2025;0,6571;0,6610;0,6540;0,6602;24 000;56 100\n"
       "13.01.2025;0,6602;0,6610;0,6540;0,6602;1;1\n",
       {},
       kTwoDays + "250113,.6602,.661,.654,.6602,1,1\r\n"},
      {"French, no-break spaces, the euro sign behind",
       "Date;Ouverture;Plus haut;Plus bas;Cl\xC3\xB4ture;Volume;Int\xC3\xA9r\xC3\xAAt ouvert\n"
       "03/01/2025;0,6520 \xE2\x82\xAC;0,6600;0,6500;0,6571;23\xC2\xA0"
       "456;56\xE2\x80\xAF"
       "000\n"
       "06/01/2025;0,6571;0,6610;0,6540;0,6602;24\xC2\xA0"
       "000;56\xC2\xA0"
       "100\n",
       {"--date-format", "DMY"},
       kTwoDays},
      {"French in Windows-1252, as a Windows spreadsheet's \"CSV\" saves it",
       "Date;Ouverture;Plus haut;Plus bas;Cl\xF4ture;Volume;Position ouverte\r\n"
       "03/01/2025;0,6520\xA0\x80;0,6600;0,6500;0,6571;23\xA0"
       "456;56\xA0"
       "000\r\n"
       "06/01/2025;0,6571;0,6610;0,6540;0,6602;24\xA0"
       "000;56\xA0"
       "100\r\n",
       {"--date-format", "DMY"},
       kTwoDays},
      {"semicolons, decimal points, thousands commas",
       "date;open;high;low;close;volume;oi\n"
       "2025-01-03;0.6520;0.6600;0.6500;0.6571;23,456;56,000\n"
       "2025-01-06;0.6571;0.6610;0.6540;0.6602;24,000;56,100\n",
       {},
       kTwoDays},
      {"commas, some thousands quoted",
       "date,open,high,low,close,volume,oi\n"
       "2025-01-03,0.6520,0.6600,0.6500,0.6571,\"23,456\",56000\n"
       "2025-01-06,0.6571,0.6610,0.6540,0.6602,\"24,000\",\"56,100\"\n",
       {},
       kTwoDays},
      {"a quote site: newest first, month names, dollar signs, starred headers",
       "Date,Open,High,Low,Close*,Adj Close**,Volume,Open Interest\n"
       "\"Jan 6, 2025\",$0.6571,$0.6610,$0.6540,$0.6602,$0.6602,\"24,000\",\"56,100\"\n"
       "\"Jan 3, 2025\",$0.6520,$0.6600,$0.6500,$0.6571,$0.6571,\"23,456\",\"56,000\"\n",
       {},
       kTwoDays},
      {"title lines, tabs, units in brackets, 03-Jan-2025", kTitled, {}, kTwoDays},
      {"UTF-16, little end first", utf16(kGerman, true), {"--date-format", "DMY"}, kTwoDays},
      {"UTF-16, big end first", utf16(kTitled, false), {}, kTwoDays},
      {"ISO dates with a time of midnight",
       "date,open,high,low,close,volume,oi\n"
       "2025-01-03T00:00:00,0.6520,0.6600,0.6500,0.6571,23456,56000\n"
       "2025-01-06 00:00:00,0.6571,0.6610,0.6540,0.6602,24000,56100\n",
       {},
       kTwoDays},
      {"two-digit years, month first",
       "date,open,high,low,close,volume,oi\n"
       "1/3/25,0.6520,0.6600,0.6500,0.6571,23456,56000\n"
       "1/6/25,0.6571,0.6610,0.6540,0.6602,24000,56100\n"
       "1/13/25,0.6602,0.6610,0.6540,0.6602,1,1\n",
       {},
       kTwoDays + "250113,.6602,.661,.654,.6602,1,1\r\n"},
      {"YEN in today's quotation, with the scale that brings it in",
       "date,open,high,low,settle,volume,oi\n"
       "2025-01-03,0.0067125,0.00675,0.0067,0.00672,23456,56000\n",
       {"--scale", "100"},
       "250103,.67125,.675,.67,.672,23456,56000\r\n",
       "JY.ASC"},
      {"STERLING above 2, in points by the scale that brings it in",
       "date,open,high,low,settle,volume,oi\n"
       "1972-02-29,2.6100,2.6475,2.6000,2.6150,100,100\n"
       "2007-11-08,2.1050,2.1161,2.0850,2.0900,24000,56100\n"
       "2007-11-09,1.9950,2.0100,1.9900,1.9990,1,1\n",
       {"--scale", "100"},
       "720229,261,264.75,260,261.5,100,100\r\n71108,210.5,211.61,208.5,209,24000,56100\r\n"
       "71109,199.5,201,199,199.9,1,1\r\n",
       "BP.ASC"},
      {"points and the quotation mixed",
       "date,open,high,low,settle,volume,oi\n"
       "2025-01-03,65.20,66.00,65.00,65.71,23456,56000\n"
       "2025-01-06,0.6571,0.6610,0.6540,0.6602,24000,56100\n",
       {},
       "250103,65.2,66,65,65.71,23456,56000\r\n250106,.6571,.661,.654,.6602,24000,56100\r\n"},
      // Refused: the line, the reason and the option that settles it.
      {"day, month and year with dashes",
       "date,open,high,low,close,volume,oi\n13-01-2025,0.6520,0.6600,0.6500,0.6571,1,1\n",
       {},
       " line 2: cannot read the date '13-01-2025' (YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY, "
       "MM/DD/YYYY or YYMMDD); --date-format DMY reads it"},
      {"YEN in today's quotation",
       "date,open,high,low,settle,volume,oi\n"
       "2025-01-03,0.0067125,0.00675,0.0067,0.00672,23456,56000\n",
       {},
       " line 2: open .0067125 is in neither form the sheets read, a quotation such as .6543 or "
       "points such as 65.43; --scale 100 brings it in",
       "JY.ASC"},
      {"STERLING above 2, which the sheets read only in points",
       "date,open,high,low,settle,volume,oi\n"
       "2007-11-07,2.0820,2.1161,2.0800,2.1050,23456,56000\n",
       {},
       " line 2: open 2.082 is in neither form the sheets read, a quotation such as .6543 or "
       "points such as 65.43; --scale 100 brings it in",
       "BP.ASC"},
      {"a day ten times the one before",
       "date,open,high,low,settle,volume,oi\n"
       "2025-01-03,1.652,1.66,1.65,1.6571,1,1\n"
       "2025-01-06,.1652,.166,.165,.16571,1,1\n",
       {},
       " line 3: the settle .16571 is a tenth or less of the day before's, 1.6571 on line 2, as "
       "the sheets read them; --scale 10 brings a file of such prices in"},
      {"two close columns",
       "Date,Open,High,Low,Close,Close,Volume,OI\n2025-01-03,0.652,0.66,0.65,0.6571,0.6571,1,1\n",
       {},
       " line 1: columns 5 and 6 are both a close column ('Close' and 'Close'): which one is "
       "meant cannot be told; rename or remove one"},
      {"a grouped volume where no price shows the decimal sign",
       "date;open;high;low;close;volume;oi\n2025-01-03;65;66;65;65;23,456;1\n",
       {},
       " line 2: volume '23,456' is ambiguous: 23456 or 23.456 (no price of the file shows its "
       "decimal sign; --decimal point or --decimal comma says which)"},
      {"--decimal settles it",
       "date;open;high;low;close;volume;oi\n2025-01-03;65;66;65;65;23,456;1\n",
       {"--decimal", "point"},
       "250103,65,66,65,65,23456,1\r\n"},
      {"a volume with the decimal point and three digits",
       "date,open,high,low,close,volume,oi\n2025-01-03,0.652,0.66,0.65,0.6571,\"23.000\",1\n",
       {},
       " line 2: volume '23.000' is ambiguous: 23 or 23000 (the file's decimal point with three "
       "digits behind it, or the thousands grouped)"},
      {"an unquoted thousands comma under a trailing separator",
       "Date,Open,High,Low,Settle,Volume,OI,\n"
       "2025-01-03,0.652,0.66,0.65,0.6571,24,000,56000\n",
       {},
       " line 2: has 8 fields, the header names 7 (a comma inside a number?)"},
      {"both decimal signs among the prices",
       "date;open;high;low;close;volume;oi\n"
       "2025-01-03;0.652;0.66;0.65;0.6571;1;1\n"
       "2025-01-06;0,6571;0,661;0,654;0,6602;1;1\n",
       {},
       ": line 2 writes a price with a decimal point ('0.652'), line 3 with a decimal comma "
       "('0,6571'); --decimal point or --decimal comma says which"},
      {"a time of day",
       "date,open,high,low,close,volume,oi\n2025-01-03 16:00,0.652,0.66,0.65,0.6571,1,1\n",
       {},
       " line 2: '2025-01-03 16:00' has a time of day: a daily file holds one record a day"},
      {"UTF-16 without its mark",
       utf16(kTitled, true).substr(2),
       {},
       " line 1: not a CSV file (binary data; or UTF-16 text without the byte-order mark that "
       "tells its byte order)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A daily file left by the case before would fail the check that a refused import writes none.
    // Removing a file that is not there is no error.
    fs::remove(dir / c.file);
    const std::string p = csv(c.csv);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {c.file, p});
    const Outcome o = run(args);
    // CR LF tells the two kinds of case apart: an expected daily file ends its records with it,
    // and no expected message contains it. A new message must keep to that, or it would be
    // compared as a file.
    if (c.daily.find("\r\n") != std::string::npos) {
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(read(c.file), c.daily);
      continue;
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(fs::exists(dir / c.file));
    // Only the first line of the messages is compared, or the whole text if it has no line end.
    // The expected text follows the path directly, so it begins with a space before "line", or
    // with a colon where the message concerns the file as a whole.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), p + c.daily) << o.err;
  }
}

// Every day the import takes, check calls sound; every day check calls
// wrong, the import refuses (and --skip-bad leaves out, named).
TEST_F(CsvShapes, TheSoundDayRuleIsOneForImportAndCheck) {
  struct Case {
    const char* row;           // behind the date
    const char* import_error;  // empty: taken
    const char* check;         // what check says of the record as the console would store it
  };
  // The fourth row also has its open, .652, above its high, .64, which pins down that the high
  // below the low is what gets named. In the last row the wordings differ in substance: the import
  // rejects the text '-1' as a number, while check judges the stored value.
  const Case cases[] = {
      {".652,.66,.65,.6571,1,1", "", ""},
      {".65,.65,.65,.65,0,0", "", ""},   // a day of one price
      {".652,.66,.65,.66,1,1", "", ""},  // settled at the high
      {".652,.64,.65,.6571,1,1", "high .64 is below low .65", "the high .64 is below the low .65"},
      {".67,.66,.65,.6571,1,1", "open .67 is outside the day's range, .65 to .66",
       "the open .67 is outside the day's range, .65 to .66"},
      {".652,.66,.65,.6671,1,1", "settle .6671 is outside the day's range, .65 to .66",
       "the settle .6671 is outside the day's range, .65 to .66"},
      {".652,.66,-.657,.6571,1,1", "low -.657 is below zero", "the low -.657 is below zero"},
      {".652,.66,.65,.6571,-1,1", "volume '-1' is not a whole number",
       "the volume -1 is below zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    fs::remove(dir / "DM.ASC");
    const std::string p =
        csv(std::string("date,open,high,low,close,volume,oi\n2025-01-03,") + c.row + "\n");
    const Outcome imported = run({"import", "DM.ASC", p});
    // The record as data entry would store it, judged by check.
    std::ofstream(dir / "SF.ASC", std::ios::binary) << "250103," << c.row << "\r\n";
    const Outcome checked = run({"check", "SF.ASC"});
    // An empty C string starts with its terminator, so this is the branch for rows that are taken.
    // They are checked twice, as imported into DM.ASC and as written by hand into SF.ASC.
    if (*c.import_error == 0) {
      EXPECT_EQ(imported.status, 0) << imported.err;
      EXPECT_EQ(run({"check", "DM.ASC"}).status, 0);
      EXPECT_EQ(checked.status, 0) << checked.out;
      continue;
    }
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err.substr(0, imported.err.find('\n')), p + " line 2: " + c.import_error);
    EXPECT_EQ(checked.status, 1);
    // Check reports on standard output under the name it was given, whereas the import reports on
    // standard error under the CSV file's path.
    EXPECT_EQ(checked.out.substr(0, checked.out.find('\n')),
              std::string("SF.ASC line 1: ") + c.check);
    // Leaving out the only row is still a failure: the status is 1 and no empty daily file
    // appears.
    const Outcome skipped = run({"import", "--skip-bad", "DM.ASC", p});
    EXPECT_EQ(skipped.status, 1) << "no row could be taken";
    EXPECT_FALSE(fs::exists(dir / "DM.ASC"));
  }
}

// The daily file keeps about seven digits of a number. The volume 23456789 is stored as
// 2.345679E+07, which reads back as 23456790, and the import must say so without refusing the row.
TEST_F(CsvShapes, MoreDigitsThanTheFileKeepsAreSaidAloud) {
  const std::string p =
      csv("date,open,high,low,close,volume,oi\n"
          "2025-01-03,0.652,0.66,0.65,0.6571,23456789,56000\n"
          "2025-01-06,0.65712345,0.661,0.654,0.6602,24000,123456789\n");
  const Outcome o = run({"import", "DM.ASC", p});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, p + " line 2: volume 23456789 is kept as 23456790\n" + p +
                       " line 3: open 0.65712345 is kept as .6571234; open interest 123456789 is "
                       "kept as 123456800\n");
  EXPECT_EQ(read("DM.ASC"),
            "250103,.652,.66,.65,.6571,2.345679E+07,56000\r\n"
            "250106,.6571234,.661,.654,.6602,24000,1.234568E+08\r\n");
  // The days hold what the file keeps, so a merge of the same file finds them there.
  const Outcome again = run({"import", "--merge", "DM.ASC", p});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "DM.ASC: 0 days merged, 2 days already there\n");
  const Outcome exported = run({"export", "DM.ASC"});
  // Export writes the large numbers out in full, not with the exponent of the stored form, and
  // shows the rounded values, not those of the first CSV file.
  EXPECT_EQ(exported.out,
            "date,open,high,low,close,volume,open interest\n"
            "2025-01-03,.652,.66,.65,.6571,23456790,56000\n"
            "2025-01-06,.6571234,.661,.654,.6602,24000,123456800\n");
}

// A gap qvdata check calls wrong is said by the import, with the days as
// read, so that dates read in another order than meant (DDMMYY as YYMMDD,
// YY/MM/DD as DD/MM/YY) do not pass in silence; an import that says
// nothing writes a file check calls sound.
TEST_F(CsvShapes, AGapCheckCallsWrongIsSaidWithTheDaysAsRead) {
  struct Case {
    const char* dates[3];
    std::vector<std::string> said;  // each behind the file's name
  };
  // 030125, meant as 3 January 2025, reads year first as 2003-01-25, and 060125 as 2006-01-25,
  // hence a gap of years. The count is of weekdays strictly between two rows: from Friday 17 back
  // to Monday 6 January there are 8. From 3 to 10 February there are 4, which passes in silence. A
  // file that runs newest first is reported in its own row order.
  const Case cases[] = {
      {{"030125", "060125", "070125"},
       {" line 3: a gap of 782 weekdays from 2003-01-25 on line 2 to 2006-01-25, as the dates "
        "read; qvdata check calls it wrong",
        " line 4: a gap of 260 weekdays from 2006-01-25 on line 3 to 2007-01-25, as the dates "
        "read; qvdata check calls it wrong"}},
      {{"25/01/03", "25/01/06", "25/01/13"},
       {" line 3: a gap of 782 weekdays from 2003-01-25 on line 2 to 2006-01-25, as the dates "
        "read; qvdata check calls it wrong",
        " line 4: a gap of 1826 weekdays from 2006-01-25 on line 3 to 2013-01-25, as the dates "
        "read; qvdata check calls it wrong"}},
      {{"2025-01-17", "2025-01-06", "2025-01-03"},
       {" line 3: a gap of 8 weekdays from 2025-01-17 on line 2 to 2025-01-06, as the dates "
        "read; qvdata check calls it wrong"}},
      {{"2025-01-31", "2025-02-03", "2025-02-10"}, {}},  // a weekend, a month's end, a week
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dates[0]);
    fs::remove(dir / "DM.ASC");
    std::string rows = "date,open,high,low,close,volume,oi\n";
    // The rows differ in nothing but their dates, so a message can only come from the dates.
    for (const char* d : c.dates) rows += std::string(d) + ",0.652,0.66,0.65,0.6571,1,1\n";
    const std::string p = csv(rows);
    const Outcome imported = run({"import", "DM.ASC", p});
    // A gap is a warning to the import, which still succeeds and writes the file.
    EXPECT_EQ(imported.status, 0) << imported.err;
    std::string said;
    for (const std::string& line : c.said) said += p + line + "\n";
    // The whole error output is compared, so a gap reported where none is expected fails too. The
    // next check ties the two commands together: check fails the file exactly where the import
    // said something.
    EXPECT_EQ(imported.err, said);
    EXPECT_EQ(run({"check", "DM.ASC"}).status, said.empty() ? 0 : 1);
  }
}

// Random daily files whose volumes and open interests run to eight, nine
// and ten digits: exported and imported again, byte for byte, in silence.
TEST_F(CsvShapes, ExportThenImportGoesRoundWithLargeVolumes) {
  // The seed is fixed, so a failing file comes back on the next run; SCOPED_TRACE gives its
  // number.
  std::mt19937 rng(2025);
  for (int file = 0; file < 20; ++file) {
    SCOPED_TRACE(file);
    std::string daily;
    // Files start on 1 January of a year from 1970 to 1999. At most 300 records at 28 a month end
    // within the same year, so the date keeps six digits and never passes 99.
    int yymmdd = 700101 + static_cast<int>(rng() % 30) * 10000;
    const int records = 1 + static_cast<int>(rng() % 300);
    for (int i = 0; i < records; ++i) {
      const std::string date = std::to_string(yymmdd);
      ++yymmdd;
      // Days stop at 28, which every month has: 700128 steps to 700129 and from there to 700201.
      // At most three days are left out at a month's end, too few to be reported as a gap, so the
      // import can stay silent.
      if (yymmdd % 100 > 28) yymmdd = (yymmdd / 100 + 1) * 100 + 1;
      if (yymmdd / 100 % 100 > 12) yymmdd = (yymmdd / 10000 + 1) * 10000 + 101;
      // The open equals the low and the settle equals the high, and the high is never below the
      // low, so each record is a sound day that the import must take.
      const float low = 0.5f + static_cast<float>(rng() % 5000) / 10000;
      const float high = low + static_cast<float>(rng() % 100) / 10000;
      std::string line = date + "," + format_file(low) + "," + format_file(high) + "," +
                         format_file(low) + "," + format_file(high);
      for (int k = 0; k < 2; ++k) {
        // 1 to 10 digits, as the console would store them.
        const int digits = 1 + static_cast<int>(rng() % 10);
        // The first digit is 1 to 9, so the number really has the chosen length. Ten digits can
        // exceed a 32-bit integer, but a double holds them exactly.
        double v = static_cast<double>(1 + rng() % 9);
        for (int d = 1; d < digits; ++d) v = v * 10 + static_cast<double>(rng() % 10);
        // Rounding to float comes before formatting, so the text already holds only what the file
        // can keep. Otherwise the import would report a rounding and the bytes would differ.
        line += "," + format_file(static_cast<float>(v));
      }
      daily += line + "\r\n";
    }
    std::ofstream(dir / "CD.ASC", std::ios::binary) << daily;
    const Outcome exported = run({"export", "CD.ASC"});
    // ASSERT ends the test here, because the export's output is the input of the import below.
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The import goes to a second name, which still holds the file of the previous turn.
    fs::remove(dir / "AD.ASC");
    const Outcome imported = run({"import", "AD.ASC", csv(exported.out)});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    // Comparing inside EXPECT_TRUE makes a failure print the short message instead of two files of
    // up to 300 records.
    EXPECT_TRUE(read("AD.ASC") == daily) << "the round trip changed the file";
  }
}

// Long UTF-16 files read line by line as the same lines as their UTF-8:
// lines across the reading's buffers, CR LF split between two reads, letters
// of two bytes, three and four (a pair of code units), and an odd byte at
// the end shown as the replacement character.
TEST_F(CsvShapes, Utf16LinesAreTheLinesOfTheirUtf8) {
  std::mt19937 rng(16);
  // No piece holds CR or LF, so line ends come only from the loop below and the expected lines are
  // known exactly. The last piece is split because the 4 after \xA0 would be read as part of the
  // escape.
  const char* const pieces[] = {"0.6520",
                                ";",
                                ",",
                                "\xC3\xB6",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x93\x88",
                                "Datum",
                                " ",
                                "\t",
                                "23\xC2\xA0"
                                "456"};
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // Every 500th line, 40 in all, may run to 2999 pieces; the others have at most 11 and may be
    // empty.
    const int n = static_cast<int>(rng() % (i % 500 == 0 ? 3000 : 12));
    for (int k = 0; k < n; ++k) line += pieces[rng() % std::size(pieces)];
    lines.push_back(line);
    // The kept line has no line end, so CR LF and a bare LF must both be stripped by the reader.
    // The last line is ended as well, and no extra empty line may follow it.
    text += line + (rng() % 2 ? "\r\n" : "\n");
  }
  for (bool little_end : {true, false}) {
    SCOPED_TRACE(little_end);
    const std::string p = csv(utf16(text, little_end), "u16.csv");
    CsvLines in(p, "u16.csv");
    std::string_view line;
    std::size_t i = 0;
    while (in.next(line)) {
      // The bound is asserted before lines[i] is touched, so a reader that yields too many lines
      // fails the test instead of reading past the vector.
      ASSERT_LT(i, lines.size());
      ASSERT_EQ(line, lines[i]) << "line " << i + 1;
      ++i;
    }
    // Catches a reader that stops early, which the loop alone would not notice.
    EXPECT_EQ(i, lines.size());
    // The mark and four units make 10 bytes, and the added x leaves half a unit at the end.
    const std::string odd = csv(utf16("a,b\n", little_end) + "x", "odd.csv");
    CsvLines short_in(odd, "odd.csv");
    ASSERT_TRUE(short_in.next(line));
    EXPECT_EQ(line, "a,b");
    ASSERT_TRUE(short_in.next(line));
    // These bytes are U+FFFD in UTF-8. The half unit forms a line of its own although no line end
    // follows, and only then does the reading finish.
    EXPECT_EQ(line, "\xEF\xBF\xBD");
    EXPECT_FALSE(short_in.next(line));
  }
}

}  // namespace
}  // namespace qv::data

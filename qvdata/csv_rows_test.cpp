// The pieces of a CSV import: dates in their forms, the header row in any
// order and case, fields with quotes, and the rows refused with the reason.
#include "qvdata/csv_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/records/number_format.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {
namespace {

// Each row reads one text under one rule, so the same text can stand twice with different days:
// "06/12/1991" is 12 June under `any` and 6 December under `day_first`. A refused row must also
// explain itself, which the loop below the table checks.
TEST(TradingDay, CsvDateForms) {
  const DateRule any;
  // The flag only turns the order of dates such as "06/12/1991", where both orders are possible.
  // Year-first dates keep their meaning: "1991-06-12" stays 12 June under this rule.
  const DateRule day_first{DateFormat::Any, true};
  // A fixed order refuses what does not follow it instead of trying the other one: "2024-01-02"
  // fails here, and "13/01/2024" fails under `mdy`. A month written by name is read under either
  // rule, since the name leaves no doubt which part is the month.
  const DateRule dmy{DateFormat::DMY};
  const DateRule mdy{DateFormat::MDY};
  const DateRule ymd{DateFormat::YMD};
  // Naming this form is what lets a five-digit text in: "50612" becomes 050612, that is
  // 2005-06-12, while `any` refuses it. In return the ISO form is refused here.
  const DateRule yymmdd{DateFormat::YYMMDD};
  struct Case {
    const char* text;
    const DateRule* rule;
    DayNumber day;  // 0: refused
  };
  // Two-digit years run from 70 (1970) through 99 and 00 to 69 (2069), and four-digit years are
  // held to the same hundred years, so 1969-12-31 and 2070-01-01 are both refused. "700101" and
  // "691231" stand at the two ends of that window. Mixed separators ("1991/06-12"), a three-digit
  // year ("1/3/025") and days the calendar lacks ("1991-02-29") are refused too.
  const Case cases[] = {
      {"1991-06-12", &any, 19910612},
      {"1991-6-2", &any, 19910602},
      {"1991/06/12", &any, 19910612},
      {"19910612", &any, 19910612},
      {"06/12/1991", &any, 19910612},
      {"6/2/1991", &any, 19910602},
      {"06/12/1991", &day_first, 19911206},
      {"13.06.1991", &day_first, 19910613},
      {"1991-06-12", &day_first, 19910612},
      {"910612", &any, 19910612},
      {"050612", &any, 20050612},
      {"50612", &any, 0},  // a spreadsheet's day number as like as a date
      {"41015", &any, 0},
      {"50612", &yymmdd, 20050612},
      {"910612", &yymmdd, 19910612},
      {"1991-06-12", &yymmdd, 0},
      {"700101", &any, 19700101},
      {"691231", &any, 20691231},
      {"2000-02-29", &any, 20000229},
      {"1970-01-01", &any, 19700101},
      {"2069-12-31", &any, 20691231},
      {"02/01/2024", &dmy, 20240102},
      {"2-1-2024", &dmy, 20240102},
      {"02/01/2024", &mdy, 20240201},
      {"13/01/2024", &mdy, 0},
      {"2024-01-02", &dmy, 0},
      {"2024.01.02", &ymd, 20240102},
      {"20240102", &ymd, 20240102},
      {"02/01/2024", &ymd, 0},
      {"1900-02-29", &any, 0},
      {"1991-02-29", &any, 0},
      {"1969-12-31", &any, 0},
      {"2070-01-01", &any, 0},
      {"19911312", &any, 0},
      {"12/31/91", &any, 19911231},  // two-digit years as the daily files read them
      {"1991/06-12", &any, 0},
      {"12-31-1991", &any, 0},
      {"1991-06-12x", &any, 0},
      {"June 12 1991", &any, 19910612},
      {"", &any, 0},
      {"9106120", &any, 0},
      {"910632", &any, 0},
      {"-910612", &any, 0},
      // Two-digit years, day first as German files write them.
      {"03.01.25", &day_first, 20250103},
      {"03.01.2025", &dmy, 20250103},
      {"03.01.25", &dmy, 20250103},
      {"1/3/25", &any, 20250103},
      {"1/3/70", &any, 19700103},
      {"1/3/69", &mdy, 20690103},
      {"1/3/025", &any, 0},
      // Months by their English names, in any order the names allow.
      {"03-Jan-2025", &any, 20250103},
      {"3-jan-25", &any, 20250103},
      {"03 JAN 2025", &mdy, 20250103},
      {"Jan 3, 2025", &any, 20250103},
      {"January 3, 2025", &dmy, 20250103},
      {"Sept 30, 1991", &any, 19910930},
      {"2025-Jan-03", &any, 20250103},
      {"31-Feb-2025", &any, 0},
      {"03-Jam-2025", &any, 0},
      {"Jan 2025", &any, 0},
      // ISO dates with a time of midnight; any other time is refused.
      {"2025-01-03T00:00:00", &any, 20250103},
      {"2025-01-03 00:00:00", &any, 20250103},
      {"2025-01-03T00:00:00.000Z", &any, 20250103},
      {"1/3/2025 0:00", &any, 20250103},
      {"1/3/2025 12:00:00 AM", &any, 20250103},  // a spreadsheet's clock of twelve hours
      {"2025-01-03 12:00 am", &any, 20250103},
      {"1/3/2025 12:00:00 PM", &any, 0},
      {"1/3/2025 0:00:00 PM", &any, 0},
      {"1/3/2025 1:00:00 AM", &any, 0},
      {"1/3/2025 12:00:00 XM", &any, 0},
      {"2025-01-03T14:30:00", &any, 0},
      {"2025-01-03T", &any, 0},
      {"2025-01-03 00:00:", &any, 0},
  };
  for (const Case& c : cases) {
    // Names the text in the message of a failure, as the rows share the same assertions.
    SCOPED_TRACE(c.text);
    const DateReading r = read_csv_date(c.text, *c.rule);
    if (c.day) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional. It leaves the
      // whole test at the first such failure, so later rows are not tried.
      ASSERT_TRUE(r.day) << r.problem;
      EXPECT_EQ(*r.day, c.day);
    } else {
      EXPECT_FALSE(r.day);
      // The problem has to quote the text just as it stood in the file, so that a user can find
      // the cell.
      EXPECT_NE(r.problem.find(std::string("'") + c.text + "'"), std::string::npos) << r.problem;
      EXPECT_STRNE(r.reason, "");
    }
  }
}

// A number above 12 can only be a day, so its place tells the order: 13/01 is day first, 01/13
// month first. 02/01 is a day both ways but a different one, hence Either. None covers the dates
// that decide nothing: 01/01 is the same day both ways, 13/13 is no day either way, and year-first
// or undivided dates have no such order to settle.
TEST(TradingDay, WhatADateTellsOfTheDayMonthOrder) {
  struct Case {
    const char* text;
    OrderHint hint;
  };
  const Case cases[] = {
      {"13/01/2024", OrderHint::DayFirst}, {"01/13/2024", OrderHint::MonthFirst},
      {"02/01/2024", OrderHint::Either},   {"01/01/2024", OrderHint::None},
      {"2024-01-02", OrderHint::None},     {"13.1.2024", OrderHint::DayFirst},
      {"13/13/2024", OrderHint::None},     {"910612", OrderHint::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(order_hint(c.text), c.hint);
  }
  // Format names are taken in lower or upper case. An unknown name such as "DDMMYY" gives an empty
  // optional, not a fallback to some default format.
  EXPECT_EQ(date_format_named("dmy"), DateFormat::DMY);
  EXPECT_EQ(date_format_named("YYMMDD"), DateFormat::YYMMDD);
  EXPECT_FALSE(date_format_named("DDMMYY"));
}

// Both end days are left out of the count. From Monday 22 to Friday 26 December 2025 there are
// Tuesday, Wednesday and Thursday, so 3; from Friday to the next Monday there is only a weekend,
// so 0.
TEST(TradingDay, WeekdaysBetweenTwoDays) {
  struct Case {
    DayNumber from, to;
    long weekdays;
  };
  // The third row shows that holidays are not known here: from Friday 19 December to Monday 5
  // January lie two full weeks of five weekdays, 10 in all, with 25 December and 1 January counted
  // among them.
  const Case cases[] = {
      {20251226, 20251229, 0},                            // Friday to Monday
      {20251222, 20251226, 3},                            // Monday to Friday
      {20251219, 20260105, 10}, {19700101, 19700108, 4},  // Thursday to Thursday
      {20251229, 20251229, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdays_between(c.from, c.to), c.weekdays) << c.from << " " << c.to;
  }
}

// The date of a daily record is a float, which loses its leading zeros: 103 stands for 000103, 3
// January 2000. Six digits fit a float exactly, so the way there and back can be compared with
// plain equality.
TEST(TradingDay, DailyFileDatesBothWays) {
  struct Case {
    float yymmdd;
    const char* iso;  // nullptr: not a day
  };
  // The values that are no day fail in different ways: a fraction (9106.5), a sign, a seventh
  // digit (1910612), month 30 (913012), and 31 June (910631).
  const Case cases[] = {
      {910612, "1991-06-12"}, {700101, "1970-01-01"}, {991231, "1999-12-31"}, {103, "2000-01-03"},
      {50612, "2005-06-12"},  {691231, "2069-12-31"}, {0, nullptr},           {910631, nullptr},
      {9106.5f, nullptr},     {-910612, nullptr},     {1910612, nullptr},     {913012, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yymmdd);
    const std::optional<DayNumber> day = day_of_yymmdd(c.yymmdd);
    // Rows without a day end here, as there is nothing to turn back into a float.
    if (!c.iso) {
      EXPECT_FALSE(day);
      continue;
    }
    ASSERT_TRUE(day);
    EXPECT_EQ(iso_date(*day), c.iso);
    // Writing the day back must give the very number it was read from, or a file would change by
    // being read and written again.
    EXPECT_EQ(yymmdd_of(*day), c.yymmdd);
  }
}

// The expected arrays hold zero-based column indexes, with -1 for a field the header lacks. The
// whole array is compared, so a column wrongly matched to an absent field fails as surely as a
// missed one.
TEST(CsvHeader, ColumnsInAnyOrderCaseAndSeparator) {
  struct Case {
    const char* header;
    char separator;
    std::array<int, kFieldCount> columns;  // date, open, high, low, close, volume, oi
  };
  // Where several columns could serve one field, rank decides and not position. In the last row
  // "volume" (5) wins over "est. volume" (6) and "open int" (7) over "prior day oi" (8). The third
  // row begins with the UTF-8 byte order mark, which must not become part of the first name, or
  // "DATE" would not be found.
  const Case cases[] = {
      {"date,open,high,low,close,volume,open interest", ',', {0, 1, 2, 3, 4, 5, 6}},
      {"Date;Open;High;Low;Settle;Volume;OI", ';', {0, 1, 2, 3, 4, 5, 6}},
      {"\xEF\xBB\xBF"
       "DATE,HIGH,LOW,OPEN,CLOSE",
       ',',
       {0, 3, 1, 2, 4, -1, -1}},
      {"\"Open Interest\",\"Volume\",close,low,high,open,date", ',', {6, 5, 4, 3, 2, 1, 0}},
      {"date,open,high,low,close,settle,open_interest,symbol", ',', {0, 1, 2, 3, 5, -1, 6}},
      {"Symbol; Date ; Open ; High ; Low ; Close ; Vol", ';', {1, 2, 3, 4, 5, 6, -1}},
      {"date,open,high,low,last", ',', {0, 1, 2, 3, 4, -1, -1}},
      // Exchange settlement files: settle before close before last.
      {"Trade Date,Open,High,Low,Last,Settle,Estimated Volume,Prior Day Open Interest",
       ',',
       {0, 1, 2, 3, 5, 6, 7}},
      {"Date,Open,High,Low,Last,Close,Est. Volume,Prior Day OI", ',', {0, 1, 2, 3, 5, 6, 7}},
      {"date,open,high,low,settle,volume,est. volume,open int,prior day oi",
       ',',
       {0, 1, 2, 3, 4, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const CsvLayout l = read_header(c.header, "p.csv");
    EXPECT_EQ(l.separator, c.separator);
    EXPECT_EQ(l.column, c.columns);
  }
}

TEST(CsvHeader, MissingColumnsAndBinaryAreRefusedOnLineOne) {
  struct Case {
    // A std::string and not a C string, because the binary case holds zero bytes. Its length, 7,
    // is given explicitly, as a constructor without it would stop at the first zero.
    std::string header;
    const char* message;
  };
  // The fourth row is a day of data with no header above it; it fails for want of a date column,
  // since no number is a column name. The binary literal is split after \x7f because a hex escape
  // takes every hex digit that follows, and the E would be drawn into it.
  const Case cases[] = {
      {"date,open,high,close", "p.csv line 1: no low column"},
      {"open,high,low,close", "p.csv line 1: no date column"},
      {"date,open,high,low,price", "p.csv line 1: no close or settle column"},
      {"910612,.65,.66,.64,.655,1,2", "p.csv line 1: no date column"},
      {std::string("\x7f"
                   "ELF\0\0\0",
                   7),
       "p.csv line 1: not a CSV file (binary data)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    try {
      // Only reaching the next line means the header was accepted; a throw jumps past it to the
      // catch.
      read_header(c.header, "p.csv");
      ADD_FAILURE() << "taken";
    } catch (const ToolError& e) {
      // Compares just the beginning of the message, as long as the expected text, so whatever
      // read_header adds behind it is free to change.
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.message)), c.message) << e.what();
    }
  }
}

// Runs each line through split_fields and through RowFields::split and expects the same verdict
// and the same fields from both, so that a header row and a data row cannot be split by different
// rules.
TEST(CsvFields, QuotesSeparatorsAndBlanks) {
  struct Case {
    const char* line;
    char separator;
    std::vector<std::string> fields;  // empty: refused
  };
  // A separator at the end opens one more field, so "a," gives two, the second blank. Blanks
  // between a closing quote and the separator are dropped, but anything else there refuses the
  // row. The field written as four quotes is a quoted field holding one quote.
  const Case cases[] = {
      {"a,b,,d", ',', {"a", "b", "", "d"}},
      {" a , b ", ',', {"a", "b"}},
      {"\"1,234\",\"say \"\"hi\"\"\" ,x", ',', {"1,234", "say \"hi\"", "x"}},
      {"0,6544;1,5", ';', {"0,6544", "1,5"}},
      {"a,", ',', {"a", ""}},
      {"\"open", ',', {}},
      // Several quoted fields with "" inside, long and short, in one row.
      {"\"a \"\"b\"\" c\",x,\"\"\"\",\"plain\",\"d\"\"\"",
       ',',
       {"a \"b\" c", "x", "\"", "plain", "d\""}},
      {"\"0.6\" ,x", ',', {"0.6", "x"}},
      // Text behind a closing quote: a misplaced quote, never cut off.
      {"\"0.6\"5,x", ',', {}},
      {"a,\"b\" c", ',', {}},
  };
  // One RowFields serves every row, as in an import: nothing of a row
  // before may show in the next.
  RowFields row;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> fields;
    const bool ok = split_fields(c.line, c.separator, fields);
    // An empty vector can stand for a refusal because no accepted line in the table has zero
    // fields.
    EXPECT_EQ(ok, !c.fields.empty());
    if (ok) {
      EXPECT_EQ(fields, c.fields);
    }
    // The views from split may point into this text, so it is a named string that lives until the
    // comparison below is done.
    const std::string line = c.line;
    ASSERT_EQ(row.split(line, c.separator), ok);
    if (ok) {
      // The views are copied into strings only to compare them with the table.
      EXPECT_EQ(std::vector<std::string>(row.views().begin(), row.views().end()), c.fields);
    }
  }
}

// Takes rows through the path of an import, split and then read_row, with layouts that come from
// real headers. The decimal sign is therefore the one read_header first assumes: the point for
// `commas`, the comma for `semis`.
TEST(CsvRow, DaysAndTheRowsThatCannotBeTaken) {
  const CsvLayout commas = read_header("date,open,high,low,close,volume,oi", "p.csv");
  const CsvLayout semis = read_header("date;open;high;low;close;volume;oi", "p.csv");
  struct Case {
    const CsvLayout* layout;
    const char* line;
    const char* daily_line;  // the row in the daily file's own form, or the problem
    bool taken;
  };
  // No date rule is passed, so "12/06/1991" is read month first and becomes 911206, 6 December.
  // The daily form keeps seven digits: 9999999 stays as it is, while 12345678 turns into
  // 1.234568E+07. Too few fields are refused only when a needed one is missing: the third row
  // stops after close and is taken with volume and open interest 0, whereas the row that ends at
  // high is refused.
  const Case cases[] = {
      {&commas, "1991-06-12,0.6544,0.6581,0.6522,0.6570,24561,67890",
       "910612,.6544,.6581,.6522,.657,24561,67890", true},
      {&commas, "2001-01-02,.65,.66,.64,.655,,", "10102,.65,.66,.64,.655,0,0", true},
      {&commas, "2001-01-02,.65,.66,.64,.655", "10102,.65,.66,.64,.655,0,0", true},
      {&commas, "1991-06-12,1.8988,1.9,1.89,1.8950,\"1200\",\" 300 \"",
       "910612,1.8988,1.9,1.89,1.895,1200,300", true},
      {&semis, "12/06/1991;0,6544;0,6581;0,6522;0,657;24561;67890",
       "911206,.6544,.6581,.6522,.657,24561,67890", true},
      {&commas, "1991-06-12,.65,.64,.66,.655,1,1", "high .64 is below low .66", false},
      {&commas, "1991-06-12,.65,x,.64,.655,1,1", "high 'x' is not a number", false},
      {&commas, "1991-06-12,.65,.66,.64,,1,1", "close is blank", false},
      {&commas, "1991-06-12,.65,.66,.64,.655,1,1.2.3",
       "open interest '1.2.3' is not a whole number", false},
      // Whole numbers with the thousands grouped as the separator allows.
      {&semis, "12/06/1991;0,6544;0,6581;0,6522;0,657;23.456;1.234.567",
       "911206,.6544,.6581,.6522,.657,23456,1234567", true},
      {&semis, "12/06/1991;0,6544;0,6581;0,6522;0,657;24.000;24000,00",
       "911206,.6544,.6581,.6522,.657,24000,24000", true},
      {&commas, "1991-06-12,.65,.66,.64,.655,\"23,456\",24000.0",
       "910612,.65,.66,.64,.655,23456,24000", true},
      {&semis, "12/06/1991;0,6544;0,6581;0,6522;0,657;23,5;1",
       "volume '23,5' is not a whole number", false},
      {&semis, "12/06/1991;0,6544;0,6581;0,6522;0,657;23.45;1",
       "volume '23.45' is not a whole number", false},
      {&commas, "1991-06-12,.65,.66,.64,.655,1.5,1", "volume '1.5' is not a whole number", false},
      {&commas, "1991-06-12,.65,.66,.64,.655,\"1,23\",1", "volume '1,23' is not a whole number",
       false},
      {&commas, "1991-06-12,.65,.66,.64,.655,-5,1", "volume '-5' is not a whole number", false},
      {&commas, "1991-06-12,.65,.66,.64,.655,\"1,2345\",1", "volume '1,2345' is not a whole number",
       false},
      {&commas, "1991-13-12,.65,.66,.64,.655,1,1", "'1991-13-12' is not a calendar day", false},
      {&commas, "1991-06-12,.65,.66", "has 3 fields, the header names 7", false},
      // A trailing separator adds a blank field, which is no value.
      {&commas, "1991-06-12,.65,.66,.64,.655,1,1,", "910612,.65,.66,.64,.655,1,1", true},
      {&commas, "1991-06-12,.65,.66,.64,.655,1,1, ,", "910612,.65,.66,.64,.655,1,1", true},
      // A comma inside a number outside quotes shifts every column behind it.
      {&commas, "1991-06-12,.65,.66,.64,.655,23,456,1",
       "has 8 fields, the header names 7 (a comma inside a number?)", false},
      {&commas, "1991-06-12,0,65,0,66,0,64,0,655,1,1",
       "has 11 fields, the header names 7 (a comma inside a number?)", false},
      // Texts that are the file form once a "+", leading and trailing zeros
      // go, and texts that are not: exponents, zeros, more than 7 digits.
      {&commas, "1991-06-12,+0.6500,00.66,0.640000,6.5e-1,0012345678,000",
       "910612,.65,.66,.64,.65,1.234568E+07,0", true},
      {&commas, "1991-06-13,-0.0015,1234567.0,1e-4,0.00012345,9999999,\"10,000,000\"",
       "910613,-.0015,1234567,.0001,1.2345E-04,9999999,1E+07", true},
      {&commas, "1991-06-14,0.0000,2.5,0,+.5,7,0.000", "910614,0,2.5,0,.5,7,0", true},
      {&commas, "1991-06-17,12345678,123456789,0.1,-0,16777217,0000001",
       "910617,1.234568E+07,1.234568E+08,.1,0,1.677722E+07,1", true},
      // (A decimal comma with three zeros behind it, "1,000", is ambiguous: the
      // table of whole numbers has it.)
      {&semis, "12/06/1991;+0,6500;00,66;0,640000;0,00012345;0.012.345;1,00",
       "911206,.65,.66,.64,1.2345E-04,12345,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RowFields fields;
    // The row must be split by its own layout's separator; a semicolon row split at commas would
    // fall apart inside its decimal commas.
    ASSERT_TRUE(fields.split(c.line, c.layout->separator));
    const RowReading r = read_row(*c.layout, fields.views());
    // Shows the problem text when a row expected to pass is refused, and stops before the record
    // is dereferenced.
    ASSERT_EQ(r.record.has_value(), c.taken) << r.problem;
    if (!c.taken) {
      EXPECT_EQ(r.problem, c.daily_line);
      continue;
    }
    const DailyRecord& d = *r.record;
    std::string line;
    // Builds the line afresh from the record's floats. read_row may copy digits straight from the
    // text into its own line, so only this second route shows that the stored numbers and that
    // line agree.
    for (float v : daily_values(d)) {
      // The comma goes before each value but the first; the line is empty only then, as the date
      // comes first.
      if (!line.empty()) line += ',';
      line += format_file(v);
    }
    EXPECT_EQ(line, c.daily_line);
    // The line kept for the daily file is the record's own, byte for byte.
    EXPECT_EQ(r.line, c.daily_line);
  }
}

// Dashes with the year last are not read without a named format. The hint follows the numbers: a
// 13 in first place leaves only DMY, a 13 in second place only MDY, and 02-01 could be either, so
// both are offered.
TEST(TradingDay, ADashedDayMonthYearIsRefusedNamingTheFormThatReadsIt) {
  struct Case {
    const char* text;
    const char* hint;
  };
  const Case cases[] = {
      {"13-01-2024", "; --date-format DMY reads it"},
      {"01-13-2024", "; --date-format MDY reads it"},
      {"02-01-2024", "; --date-format DMY or MDY reads it, as the file means it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateReading r = read_csv_date(c.text);
    EXPECT_FALSE(r.day);
    EXPECT_EQ(r.problem, std::string("cannot read the date '") + c.text +
                             "' (YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY, MM/DD/YYYY or YYMMDD)" + c.hint);
    // Checks that the advice holds: at least one of the two formats must read the text. One is
    // enough, because "13-01-2024" has no month 13 under MDY.
    EXPECT_TRUE(read_csv_date(c.text, DateRule{DateFormat::DMY}).day ||
                read_csv_date(c.text, DateRule{DateFormat::MDY}).day);
  }
  // A date that reads well but carries a time other than midnight gets a problem of its own, so
  // the user is not sent looking for a fault in the date.
  EXPECT_EQ(read_csv_date("2025-01-03 09:30").problem,
            "'2025-01-03 09:30' has a time of day: a daily file holds one record a day");
}

// The same words must be found in UTF-8 and in Windows-1252 bytes: ö comes as C3 B6 or as F6
// alone, and a no-break space inside a name as C2 A0 or A0.
TEST(CsvHeader, TheWordsOfEachLanguageUnitsAndStars) {
  struct Case {
    const char* header;
    char separator;
    std::array<int, kFieldCount> columns;  // date, open, high, low, close, volume, oi
  };
  // Literals are broken after some escapes because f is a hex digit: without the break, the "ff"
  // of "Eröffnung" would be read as part of the byte before it. In the row with "Adj Close**" the
  // volume is column 6, since the unused column 5 still counts.
  const Case cases[] = {
      {"Datum;Er\xC3\xB6"
       "ffnung;Hoch;Tief;Schluss;Volumen;Offene Positionen",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      {"DATUM;ER\xC3\x96"
       "FFNUNG;HOCH;TIEF;SCHLUSSKURS;VOLUMEN;OFFENE POSITIONEN",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      {"Date;Ouverture;Plus haut;Plus bas;Cl\xC3\xB4ture;Volume;Position ouverte",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      {"Date;Ouverture;Plus\xC2\xA0haut;Plus bas;Cl\xC3\xB4ture;Volume;Int\xC3\xA9r\xC3\xAAt "
       "ouvert",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      // The same words as a Windows spreadsheet's "CSV" writes them (Windows-1252).
      {"Datum;Er\xF6"
       "ffnung;H\xF6"
       "chst;Tief;Schlu\xDF;Volumen;Offene Positionen",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      {"Date;Ouverture;Plus\xA0haut;Plus bas;CL\xD4TURE;Volume;Int\xE9r\xEAt ouvert",
       ';',
       {0, 1, 2, 3, 4, 5, 6}},
      // Quote sites: the plain close is the settle, the adjusted one is left alone.
      {"Date,Open,High,Low,Close*,Adj Close**,Volume", ',', {0, 1, 2, 3, 4, 6, -1}},
      {"Date,Open (USD),High [USD],Low,Settle,Volume (contracts),Open Interest (contracts)",
       ',',
       {0, 1, 2, 3, 4, 5, 6}},
      {"Date\tOpen\tHigh\tLow\tClose\tVolume\tOI", '\t', {0, 1, 2, 3, 4, 5, 6}},
      {"Symbol\tDate\tOpen\tHigh\tLow\tLast\tVolume", '\t', {1, 2, 3, 4, 5, 6, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const CsvLayout l = read_header(c.header, "p.csv");
    EXPECT_EQ(l.separator, c.separator);
    EXPECT_EQ(l.column, c.columns);
    // At this stage the decimal sign is only derived from the separator, comma for semicolons and
    // point for commas and tabs; the prices may overrule it later.
    EXPECT_EQ(l.decimal, c.separator == ';' ? ',' : '.');
  }
}

// Two names of equal rank are refused rather than the first being taken, as a silent choice could
// import the wrong figures. The message counts columns from 1 as a spreadsheet user would, so
// indexes 4 and 5 appear as "columns 5 and 6".
TEST(CsvHeader, TwoColumnsForOneFieldAreRefusedNamingBoth) {
  struct Case {
    const char* header;
    const char* message;
  };
  const Case cases[] = {
      {"Date,Open,High,Low,Close,Close,Volume,OI",
       "p.csv line 1: columns 5 and 6 are both a close column ('Close' and 'Close'): which one is "
       "meant cannot be told; rename or remove one"},
      {"Date,Open,High,Low,Settle,Volume,Vol",
       "p.csv line 1: columns 6 and 7 are both a volume column ('Volume' and 'Vol'): which one is "
       "meant cannot be told; rename or remove one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    try {
      read_header(c.header, "p.csv");
      ADD_FAILURE() << "taken";
    } catch (const ToolError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Names of one field with a rank between them are no doubt: settle wins.
  EXPECT_EQ(read_header("Date,Open,High,Low,Close,Settle", "p.csv").column[kClose], 5);
}

// For an ambiguous text the order of the two numbers matters. With a known decimal sign the
// decimal reading comes first ("23.000" gives 23, then 23000); with none settled the grouped
// reading comes first ("23,000" gives 23000, then 23).
TEST(CsvNumbers, WholeNumbersByTheFilesDecimalSign) {
  struct Case {
    const char* text;
    char decimal;        // the file's, 0 where its prices do not settle it
    const char* digits;  // "" none; "a|b" ambiguous between a and b
  };
  // Ambiguity needs two different results: "0.000" is 0 whether the zeros are decimals or a group,
  // so it is taken. Groups must have three digits, which is why "23 45" is refused and why
  // "24000.0" can only be a decimal.
  const Case cases[] = {
      {"23000", '.', "23000"},
      {"23,000", '.', "23000"},     // a file of 0.6520 prices
      {"23.000", '.', "23|23000"},  // the decimal sign with three digits behind it
      {"23.00", '.', "23"},
      {"23.000", ',', "23000"},
      {"23,000", ',', "23|23000"},
      {"24000,00", ',', "24000"},
      {"1,234,567", '.', "1234567"},
      {"23 456", '.', "23456"},
      {"23\xC2\xA0"
       "456",
       ',', "23456"},  // a no-break space
      {"1\xE2\x80\xAF"
       "234\xE2\x80\xAF"
       "567",
       ',', "1234567"},
      {"23'456", '.', "23456"},
      {"23\xA0"
       "456",
       ',', "23456"},  // a no-break space of Windows-1252 text
      {"1\xE2\x80\x99"
       "234\xE2\x80\x99"
       "567",
       '.', "1234567"},  // the typographic apostrophe of Swiss spreadsheets
      {"23 45", '.', ""},
      {"23.456", '.', "23.456|23456"},  // refused either way, and said so
      {"23 456,00", ',', "23456"},
      {"23,456", 0, "23456|23.456"},  // unsettled: either
      {"23.456", 0, "23456|23.456"},
      {"23,000", 0, "23000|23"},
      {"0.000", '.', "0"},
      {"1.234.567", 0, "1234567"},  // only a grouping reads so
      {"24000.0", 0, "24000"},      // only a decimal sign reads so
      {"23.5", 0, ""},
      {"23456", 0, "23456"},
      {"-5", '.', ""},
      {"1.2.3", '.', ""},
  };
  for (const Case& c : cases) {
    // The sign 0 is spelled "none", as it would otherwise put a zero byte into the trace.
    SCOPED_TRACE(std::string(c.text) + " " + (c.decimal ? std::string(1, c.decimal) : "none"));
    const WholeNumber w = whole_number(c.text, c.decimal);
    // Folds the three outcomes into one string for the table: a number, two numbers with a bar
    // between, or nothing for a text that is no whole number.
    const std::string got = w.ambiguous ? w.digits + "|" + w.other : w.digits;
    EXPECT_EQ(got, c.digits);
  }
}

// One DecimalSigns collects rows while settle is asked again after each, so the answer goes from
// unsettled to the point and then to a conflict as evidence comes in.
TEST(CsvNumbers, TheDecimalSignIsSettledFromThePrices) {
  const CsvLayout semis = read_header("date;open;high;low;close;volume;oi", "p.csv");
  // EXPECT is used here because googletest's ASSERT macros return without a value, which a lambda
  // returning a vector cannot do.
  const auto fields = [](const char* line) {
    std::vector<std::string> f;
    EXPECT_TRUE(split_fields(line, ';', f));
    return f;
  };
  const auto add = [&](DecimalSigns& signs, const char* line, long n) {
    const std::vector<std::string> f = fields(line);
    // The views point into the strings of `f`, which live until add returns; DecimalSigns keeps
    // the price it remembers as a string of its own.
    const std::vector<std::string_view> v(f.begin(), f.end());
    signs.add(semis, v, n);
  };
  DecimalSigns points;
  add(points, "2025-01-03;6543;6600;6500;6571;23,000;56,000", 2);
  // The volumes "23,000" do not count as evidence, since that comma may group thousands, and
  // neither does the comma the semicolon layout assumes. With whole prices only, the answer stays
  // 0.
  EXPECT_EQ(points.settle("p.csv"), 0);  // no price shows it
  add(points, "2025-01-06;0.6520;0.6600;0.6500;0.6571;23,000;56,000", 3);
  EXPECT_EQ(points.settle("p.csv"), '.');
  add(points, "2025-01-07;0,6520;0,6600;0,6500;0,6571;23.000;56.000", 4);
  try {
    points.settle("p.csv");
    ADD_FAILURE() << "settled";
  } catch (const ToolError& e) {
    EXPECT_STREQ(e.what(),
                 "p.csv: line 3 writes a price with a decimal point ('0.6520'), line 4 with a "
                 "decimal comma ('0,6520'); --decimal point or --decimal comma says which");
  }
  // The sign given to the constructor settles a file whose prices show none.
  DecimalSigns given(',');
  add(given, "2025-01-03;6543;6600;6500;6571;23.000;56.000", 2);
  EXPECT_EQ(given.settle("p.csv"), ',');
}

TEST(CsvRow, ShapesOfPricesAndWhatTheFileFormKeeps) {
  CsvLayout points = read_header("date;open;high;low;close;volume;oi", "p.csv");
  // A semicolon header first assumes the decimal comma, so the point is set by hand here, as
  // settled prices would require.
  points.decimal = '.';
  CsvLayout unsettled = points;
  // With no decimal sign, "23,456" may be 23456 or 23.456 and the row is refused, though its whole
  // prices are readable.
  unsettled.decimal = 0;
  const CsvLayout tabs = read_header("date\topen\thigh\tlow\tclose\tvolume\toi", "p.csv");
  CsvLayout yen = read_header("date,open,high,low,close,volume,oi", "p.csv");
  // Exponent 2 multiplies each price by 100: 0.0067125 becomes .67125, and so does 6.7125e-3.
  // Volume and open interest are not scaled and stay 1.
  yen.scale_exponent = 2;
  struct Case {
    const CsvLayout* layout;
    const char* line;
    const char* daily_line;  // or the problem
    const char* note;
  };
  // A note appears when seven digits cannot hold the value: 23456789 is kept as 23456790, and
  // 0.652012345 as .6520123. Zeros dropped from the end, as in 0.6520, lose nothing and give no
  // note.
  const Case cases[] = {
      {&points, "2025-01-03;0.6520;0.6600;0.6500;0.6571;23,000;56,000",
       "250103,.652,.66,.65,.6571,23000,56000", ""},
      {&points, "2025-01-03;0.6520;0.6600;0.6500;0.6571;\"23.000\";1",
       "volume '23.000' is ambiguous: 23 or 23000 (the file's decimal point with three digits "
       "behind it, or the thousands grouped)",
       ""},
      {&unsettled, "2025-01-03;6520;6600;6500;6571;23,456;1",
       "volume '23,456' is ambiguous: 23456 or 23.456 (no price of the file shows its decimal "
       "sign; "
       "--decimal point or --decimal comma says which)",
       ""},
      {&points,
       "2025-01-03;$0.6520;US$ 0.66;0.65 \xE2\x82\xAC;\xC2\xA3"
       "0.6571;23 456;1",
       "250103,.652,.66,.65,.6571,23456,1", ""},
      {&tabs, "2025-01-03\t\"0.6520\"\t0.66\t0.65\t0.6571\t\t", "250103,.652,.66,.65,.6571,0,0",
       ""},
      {&yen, "2025-01-03,0.0067125,0.00675,0.0067,0.00672,1,1", "250103,.67125,.675,.67,.672,1,1",
       ""},
      {&yen, "2025-01-03,6.7125e-3,0.00675,0.0067,0.00672,1,1", "250103,.67125,.675,.67,.672,1,1",
       ""},
      {&points, "2025-01-03;0.6520;0.6600;0.6500;0.6571;23456789;123456789",
       "250103,.652,.66,.65,.6571,2.345679E+07,1.234568E+08",
       "volume 23456789 is kept as 23456790; open interest 123456789 is kept as 123456800"},
      {&points, "2025-01-03;0.652012345;0.6600;0.6500;0.6571;1;1",
       "250103,.6520123,.66,.65,.6571,1,1", "open 0.652012345 is kept as .6520123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RowFields fields;
    ASSERT_TRUE(fields.split(c.line, c.layout->separator));
    const RowReading r = read_row(*c.layout, fields.views());
    // The table has no flag for refusal. A row wrongly refused still fails, because its problem
    // text will not match the expected daily line, and a row wrongly taken fails on its line.
    if (!r.record) {
      EXPECT_EQ(r.problem, c.daily_line);
      continue;
    }
    EXPECT_EQ(r.line, c.daily_line);
    EXPECT_EQ(r.note, c.note);
    // The record holds what the line reads back as.
    std::string line;
    for (float v : daily_values(*r.record)) {
      if (!line.empty()) line += ',';
      line += format_file(v);
    }
    EXPECT_EQ(line, c.daily_line);
  }
}

// Only the last two values are rewritten: an open of 1.2E+08 keeps its exponent. Among those two,
// a form that is not a plain whole number stays too, be it a fraction (2.5E-05) or a negative
// (-1E+07).
TEST(CsvExport, VolumeAndOpenInterestAsPlainWholeNumbers) {
  struct Case {
    const char* row;
    const char* plain;
  };
  const Case cases[] = {
      {"2025-01-03,.652,.66,.65,.6571,2.345679E+07,1.234568E+08",
       "2025-01-03,.652,.66,.65,.6571,23456790,123456800"},
      {"2025-01-03,.652,.66,.65,.6571,1E+07,56000", "2025-01-03,.652,.66,.65,.6571,10000000,56000"},
      {"2025-01-03,1.2E+08,.66,.65,.6571,23000,56000",
       "2025-01-03,1.2E+08,.66,.65,.6571,23000,56000"},
      {"2025-01-03,.652,.66,.65,.6571,2.5E-05,-1E+07",
       "2025-01-03,.652,.66,.65,.6571,2.5E-05,-1E+07"},
  };
  for (const Case& c : cases) {
    // A fresh copy of the row, since plain_whole_numbers changes the string in place.
    std::string row = c.row;
    // Starting from 0 puts the date and prices within the searched part, so the function itself
    // must find the last two values and leave the rest alone.
    plain_whole_numbers(row, 0);
    EXPECT_EQ(row, c.plain);
  }
}

}  // namespace
}  // namespace qv::data

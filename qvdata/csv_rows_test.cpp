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

TEST(TradingDay, CsvDateForms) {
  const DateRule any;
  const DateRule day_first{DateFormat::Any, true};
  const DateRule dmy{DateFormat::DMY};
  const DateRule mdy{DateFormat::MDY};
  const DateRule ymd{DateFormat::YMD};
  const DateRule yymmdd{DateFormat::YYMMDD};
  struct Case {
    const char* text;
    const DateRule* rule;
    DayNumber day;  // 0: refused
  };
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
      {"12/31/91", &any, 0},
      {"1991/06-12", &any, 0},
      {"12-31-1991", &any, 0},
      {"1991-06-12x", &any, 0},
      {"June 12 1991", &any, 0},
      {"", &any, 0},
      {"9106120", &any, 0},
      {"910632", &any, 0},
      {"-910612", &any, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateReading r = read_csv_date(c.text, *c.rule);
    if (c.day) {
      ASSERT_TRUE(r.day) << r.problem;
      EXPECT_EQ(*r.day, c.day);
    } else {
      EXPECT_FALSE(r.day);
      EXPECT_NE(r.problem.find(std::string("'") + c.text + "'"), std::string::npos) << r.problem;
      EXPECT_STRNE(r.reason, "");
    }
  }
}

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
  EXPECT_EQ(date_format_named("dmy"), DateFormat::DMY);
  EXPECT_EQ(date_format_named("YYMMDD"), DateFormat::YYMMDD);
  EXPECT_FALSE(date_format_named("DDMMYY"));
}

TEST(TradingDay, WeekdaysBetweenTwoDays) {
  struct Case {
    DayNumber from, to;
    long weekdays;
  };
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

TEST(TradingDay, DailyFileDatesBothWays) {
  struct Case {
    float yymmdd;
    const char* iso;  // nullptr: not a day
  };
  const Case cases[] = {
      {910612, "1991-06-12"}, {700101, "1970-01-01"}, {991231, "1999-12-31"}, {103, "2000-01-03"},
      {50612, "2005-06-12"},  {691231, "2069-12-31"}, {0, nullptr},           {910631, nullptr},
      {9106.5f, nullptr},     {-910612, nullptr},     {1910612, nullptr},     {913012, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yymmdd);
    const std::optional<DayNumber> day = day_of_yymmdd(c.yymmdd);
    if (!c.iso) {
      EXPECT_FALSE(day);
      continue;
    }
    ASSERT_TRUE(day);
    EXPECT_EQ(iso_date(*day), c.iso);
    EXPECT_EQ(yymmdd_of(*day), c.yymmdd);
  }
}

TEST(CsvHeader, ColumnsInAnyOrderCaseAndSeparator) {
  struct Case {
    const char* header;
    char separator;
    std::array<int, kFieldCount> columns;  // date, open, high, low, close, volume, oi
  };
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
    std::string header;
    const char* message;
  };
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
      read_header(c.header, "p.csv");
      ADD_FAILURE() << "taken";
    } catch (const ToolError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.message)), c.message) << e.what();
    }
  }
}

TEST(CsvFields, QuotesSeparatorsAndBlanks) {
  struct Case {
    const char* line;
    char separator;
    std::vector<std::string> fields;  // empty: refused
  };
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
    EXPECT_EQ(ok, !c.fields.empty());
    if (ok) {
      EXPECT_EQ(fields, c.fields);
    }
    const std::string line = c.line;
    ASSERT_EQ(row.split(line, c.separator), ok);
    if (ok) {
      EXPECT_EQ(std::vector<std::string>(row.views().begin(), row.views().end()), c.fields);
    }
  }
}

TEST(CsvRow, DaysAndTheRowsThatCannotBeTaken) {
  const CsvLayout commas = read_header("date,open,high,low,close,volume,oi", "p.csv");
  const CsvLayout semis = read_header("date;open;high;low;close;volume;oi", "p.csv");
  struct Case {
    const CsvLayout* layout;
    const char* line;
    const char* daily_line;  // the row in the daily file's own form, or the problem
    bool taken;
  };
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
      {&semis, "12/06/1991;+0,6500;00,66;0,640000;0,00012345;0.012.345;1,000",
       "911206,.65,.66,.64,1.2345E-04,12345,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RowFields fields;
    ASSERT_TRUE(fields.split(c.line, c.layout->separator));
    const RowReading r = read_row(*c.layout, fields.views());
    ASSERT_EQ(r.record.has_value(), c.taken) << r.problem;
    if (!c.taken) {
      EXPECT_EQ(r.problem, c.daily_line);
      continue;
    }
    const DailyRecord& d = *r.record;
    std::string line;
    for (float v : daily_values(d)) {
      if (!line.empty()) line += ',';
      line += format_file(v);
    }
    EXPECT_EQ(line, c.daily_line);
    // The line kept for the daily file is the record's own, byte for byte.
    EXPECT_EQ(r.line, c.daily_line);
  }
}

}  // namespace
}  // namespace qv::data

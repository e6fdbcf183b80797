// qvdata's command line read into its options.
#include "qvdata/options.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "console/records/number_format.h"
#include "qvdata/quote.h"

namespace qv::data {

const char* const kUsage =
    "Usage: qvdata [--dir DIR] import [--merge | --replace] [--skip-bad] [--dry-run]\n"
    "                [--date-format FORM] [--decimal point|comma] [--scale FACTOR]\n"
    "                [--no-volume] [--no-oi] CURRENCY FILE.csv\n"
    "       qvdata [--dir DIR] export CURRENCY\n"
    "       qvdata [--dir DIR] check CURRENCY\n"
    "       qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]\n"
    "                                 [--ma N] [--format text|csv|json]\n"
    "Puts the days of a CSV file into a currency's daily file, writes a daily file\n"
    "as CSV, lists the records of a daily file that look wrong, or gives every\n"
    "level of one day.\n"
    "\n"
    "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n"
    "currency (DMARK, \"D MARK\", SWISS, YEN, CANADA, STERLING, AUSSIE), in any\n"
    "letter case. The daily files are in the current folder, or in DIR.\n"
    "\n"
    "import    appends the rows dated after the daily file's last day. The header\n"
    "          row (the first line naming a date and a price) names the columns in\n"
    "          any order: date, open, high, low, settle or close or last, volume,\n"
    "          open interest or oi (the names of exchange settlement files, and of\n"
    "          German and French spreadsheets too). Dates YYYY-MM-DD, YYYYMMDD,\n"
    "          DD/MM/YYYY, MM/DD/YYYY (the file settles which; also DD.MM.YY),\n"
    "          03-Jan-2025, Jan 3, 2025 or YYMMDD, of 1970 to 2069; commas,\n"
    "          semicolons or tabs; UTF-8 or UTF-16; rows oldest or newest first.\n"
    "          Rows that cannot be taken are listed with their line numbers and\n"
    "          nothing is written.\n"
    "  --replace     puts the file's days in place of the daily file's\n"
    "  --merge       puts the file's days in date order among those already there\n"
    "  --skip-bad    writes the good rows all the same\n"
    "  --dry-run     shows what would be written, and writes nothing\n"
    "  --date-format DMY, MDY, YMD or YYMMDD: the dates' form\n"
    "  --decimal     point or comma: the prices' decimal sign where they show none\n"
    "  --scale       a power of ten every price is multiplied by (YEN at .0067: 100)\n"
    "  --no-volume   stores 0 as every day's volume\n"
    "  --no-oi       stores 0 as every day's open interest\n"
    "export    writes the daily file on standard output as CSV, with a header\n"
    "          and ISO dates.\n"
    "check     lists the records that look wrong, with their line numbers.\n"
    "levels    every level of one day, as text, CSV or JSON (qvdata levels --help).\n"
    "\n"
    "Exit status: 0 done, 1 failed (the daily file left as it was) or, for check,\n"
    "records that look wrong, 2 a bad command line. See qvdata(1).\n";

namespace {

// A power of ten as --scale takes it ("100", "0.01", "1e-4"): its exponent.
int scale_of(std::string_view text) {
  const std::optional<float> v = parse_typed_number(text);
  const double exponent = v && *v > 0 ? std::log10(static_cast<double>(*v)) : 0.5;
  const double whole = std::round(exponent);
  if (!v || std::fabs(exponent - whole) > 1e-6 || std::fabs(whole) > 8) {
    throw UsageError{"--scale takes a power of ten, such as 100 or 0.01, not '" + quoted(text) +
                     "'"};
  }
  return static_cast<int>(whole);
}

DateFormat date_format_of(std::string_view name) {
  const std::optional<DateFormat> f = date_format_named(name);
  if (!f) {
    throw UsageError{"no date form '" + quoted(name) + "' (DMY, MDY, YMD or YYMMDD)"};
  }
  return *f;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--skip-bad") {
      o.skip_bad = true;
    } else if (a == "--dry-run" || a == "-n") {
      o.dry_run = true;
    } else if (a == "--merge") {
      o.merge = true;
    } else if (a == "--replace") {
      o.replace = true;
    } else if (a == "--no-volume") {
      o.no_volume = true;
    } else if (a == "--no-oi") {
      o.no_oi = true;
    } else if (a == "--scale" || a.substr(0, 8) == "--scale=") {
      if (a == "--scale" && i + 1 >= argc) throw UsageError{"--scale needs a power of ten"};
      o.scale_exponent = scale_of(a == "--scale" ? std::string_view(argv[++i]) : a.substr(8));
    } else if (a == "--decimal" || a.substr(0, 10) == "--decimal=") {
      if (a == "--decimal" && i + 1 >= argc) throw UsageError{"--decimal needs point or comma"};
      const std::string_view sign = a == "--decimal" ? std::string_view(argv[++i]) : a.substr(10);
      if (sign != "point" && sign != "comma") {
        throw UsageError{"no decimal sign '" + quoted(sign) + "' (point or comma)"};
      }
      o.decimal = sign == "point" ? '.' : ',';
    } else if (a == "--date-format") {
      if (i + 1 >= argc) throw UsageError{"--date-format needs DMY, MDY, YMD or YYMMDD"};
      o.date_format = date_format_of(argv[++i]);
    } else if (a.substr(0, 14) == "--date-format=") {
      o.date_format = date_format_of(a.substr(14));
    } else if (a == "--dir" || a == "-d") {
      if (i + 1 >= argc) throw UsageError{"--dir needs a folder"};
      o.dir = argv[++i];
      o.dir_given = true;
    } else if (a.substr(0, 6) == "--dir=") {
      o.dir = std::string(a.substr(6));
      o.dir_given = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option '" + quoted(a) + "'"};
    } else if (o.command.empty()) {
      o.command = a;
    } else {
      o.operands.emplace_back(a);
    }
  }
  if (o.merge && o.replace) throw UsageError{"--merge and --replace do not go together"};
  return o;
}

}  // namespace qv::data

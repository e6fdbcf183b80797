// qvdata's command line read into its options.
#include "qvdata/options.h"

#include <string_view>

#include "qvdata/quote.h"

namespace qv::data {

// The literals join into one string, so each line needs its own \n. The text is kept by hand apart
// from parse_options: an option added or renamed there has to be changed here as well.
const char* const kUsage =
    "Usage: qvdata [--dir DIR] import [--merge | --replace] [--skip-bad] [--dry-run]\n"
    "                [--date-format FORM] [--no-volume] [--no-oi] CURRENCY FILE.csv\n"
    "       qvdata [--dir DIR] export CURRENCY\n"
    "       qvdata [--dir DIR] check CURRENCY\n"
    "       qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]\n"
    "                                 [--ma N] [--format text|csv|json]\n"
    "       qvdata [--dir DIR] levels CURRENCY --method M [--period P] [--from DATE]\n"
    "                                 [--to DATE] [--stats] [--open PRICE]\n"
    "       qvdata [--dir DIR] watch add|list|remove|check ...\n"
    "Puts the days of a CSV file into a currency's daily file, writes a daily file\n"
    "as CSV, lists the records of a daily file that look wrong, or gives every\n"
    "level of one day.\n"
    "\n"
    "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n"
    "currency (DMARK, \"D MARK\", SWISS, YEN, CANADA, STERLING, AUSSIE), in any\n"
    "letter case. The daily files are in the current folder, or in DIR.\n"
    "\n"
    "import    appends the rows dated after the daily file's last day. The header\n"
    "          row names the columns in any order: date, open, high, low, settle\n"
    "          or close or last, volume, open interest or oi (and the names of\n"
    "          exchange settlement files). Dates YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY,\n"
    "          MM/DD/YYYY (the file settles which) or YYMMDD, of 1970 to 2069;\n"
    "          commas or semicolons; rows oldest or newest first. Rows that cannot\n"
    "          be taken are listed with their line numbers and nothing is written.\n"
    "  --replace     puts the file's days in place of the daily file's\n"
    "  --merge       puts the file's days in date order among those already there\n"
    "  --skip-bad    writes the good rows all the same\n"
    "  --dry-run     shows what would be written, and writes nothing\n"
    "  --date-format DMY, MDY, YMD or YYMMDD: the dates' form\n"
    "  --no-volume   stores 0 as every day's volume\n"
    "  --no-oi       stores 0 as every day's open interest\n"
    "export    writes the daily file on standard output as CSV, with a header\n"
    "          and ISO dates.\n"
    "check     lists the records that look wrong, with their line numbers.\n"
    "levels    every level of one day, as text, CSV or JSON; by pivot method for\n"
    "          the next day, week or month, their history and how often they held\n"
    "          (qvdata levels --help).\n"
    "watch     price and level watches that fire once (qvdata watch --help);\n"
    "          check exits 3 when a watch fired.\n"
    "\n"
    "Exit status: 0 done, 1 failed (the daily file left as it was) or, for check,\n"
    "records that look wrong, 2 a bad command line. See qvdata(1).\n";

namespace {

// Serves both spellings of --date-format, so a wrong name gives the same message either way. The
// name is quoted back to the user along with the forms that are taken.
DateFormat date_format_of(std::string_view name) {
  const std::optional<DateFormat> f = date_format_named(name);
  if (!f) {
    throw UsageError{"no date form '" + quoted(name) + "' (DMY, MDY, YMD or YYMMDD)"};
  }
  return *f;
}

}  // namespace

// Options and plain words may come in any order, and a repeated --dir or --date-format keeps the
// last value. Parsing does not stop at --help or --version: they only set a flag, and a bad option
// after them still throws. Whether the command exists and has the right operands is not looked at
// here.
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
    } else if (a == "--date-format") {
      // Checked before argv is read one place further on. The next argument is taken as the value
      // whatever it looks like, so "--date-format --merge" is refused as a date form.
      if (i + 1 >= argc) throw UsageError{"--date-format needs DMY, MDY, YMD or YYMMDD"};
      // Stepping i keeps the value from being read again as a command or operand on the next turn.
      o.date_format = date_format_of(argv[++i]);
    } else if (a.substr(0, 14) == "--date-format=") {
      // 14 is the length of "--date-format=", so "--date-format=DMY" leaves "DMY". The same number
      // stands in the test above and must change with it.
      o.date_format = date_format_of(a.substr(14));
    } else if (a == "--dir" || a == "-d") {
      if (i + 1 >= argc) throw UsageError{"--dir needs a folder"};
      o.dir = argv[++i];
      // Records that the user named a folder, which the path alone does not tell from a default
      // filled in later.
      o.dir_given = true;
    } else if (a.substr(0, 6) == "--dir=") {
      o.dir = std::string(a.substr(6));
      o.dir_given = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // Comes after every known option, so what still starts with '-' is refused. A lone "-" is
      // too short for this test and counts as a plain word.
      throw UsageError{"unknown option '" + quoted(a) + "'"};
    } else if (o.command.empty()) {
      // The first plain word is the command and later ones are operands in their order: "import
      // DM.ASC days.csv" gives the command import and two operands.
      o.command = a;
    } else {
      o.operands.emplace_back(a);
    }
  }
  // Tested after the loop so that the pair is caught in either order.
  if (o.merge && o.replace) throw UsageError{"--merge and --replace do not go together"};
  return o;
}

}  // namespace qv::data

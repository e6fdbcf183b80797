// qvdata's file commands on the command line: import, export and check,
// their options and operands, each command's work with its failures told in
// one line.
#include "qvdata/file_commands.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "cli/currency_argument.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "qvdata/check_command.h"
#include "qvdata/command_support.h"
#include "qvdata/export_command.h"
#include "qvdata/import_command.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace {

// A power of ten as --scale takes it ("100", "0.01", "1e-4"): its exponent.
int scale_of(const std::string& typed) {
  // The text goes through the typed-number reading into a float, so 0.01 arrives slightly off and
  // its logarithm is only close to -2.
  const std::optional<float> v = parse_typed_number(typed);
  // No number, zero, a negative or a NaN gets the exponent 0.5, halfway between two whole numbers,
  // so that the test below turns it away and no logarithm is taken of it.
  const double exponent = v && *v > 0 ? std::log10(static_cast<double>(*v)) : 0.5;
  const double whole = std::round(exponent);
  // The margin of 1e-6 absorbs the float's rounding yet refuses 50, whose logarithm 1.699 lies
  // 0.301 from 2. An infinity passes the first comparison, its difference being NaN, and is
  // stopped by the limit of 8, as 1e9 is.
  if (!v || std::fabs(exponent - whole) > 1e-6 || std::fabs(whole) > 8) {
    throw UsageError{"--scale takes a power of ten, such as 100 or 0.01, not " +
                     cli::quoted_argument(typed)};
  }
  // The cast loses nothing, as the value is whole and from -8 to 8: 100 gives 2, 0.01 gives -2.
  return static_cast<int>(whole);
}

// One command's work on the folder the command line named: a failure told
// in one line, exit status 1.
int guarded(Options& o, std::FILE* err, const std::function<int()>& command) {
  // Noted before the default is filled in, since afterwards a folder typed as "." would look the
  // same as none.
  o.dir_given = !o.dir.empty();
  if (!o.dir_given) o.dir = ".";
  try {
    // The command's own status passes through unchanged: an import that refuses its rows has said
    // why and returns 1 without throwing.
    return command();
  } catch (const ToolError& e) {
    say(err, e.what());
    return cli::kFailed;
  } catch (const ConsoleError& e) {
    // The prefix is added here only; a ToolError's text is printed as it stands.
    say(err, "qvdata: " + e.message());
    return cli::kFailed;
  }
}

}  // namespace

// The option handlers and actions keep `o` by reference and the two streams as pointers, so all
// three must outlive any use of the commands added here.
void add_file_commands(cli::Command& qvdata, Options& o, std::FILE* out, std::FILE* err) {
  qvdata
      .subcommand(
          "import",
          "appends the rows dated after the daily file's last day. The header row (the first "
          "line naming a date and a price) names the columns in any order: date, open, high, "
          "low, settle or close or last, volume, open interest or oi (the names of exchange "
          "settlement files, and of German and French spreadsheets too). Dates YYYY-MM-DD, "
          "YYYYMMDD, DD/MM/YYYY, MM/DD/YYYY (the file settles which; also DD.MM.YY), "
          "03-Jan-2025, Jan 3, 2025 or YYMMDD, of 1970 to 2069; commas, semicolons or tabs; "
          "UTF-8 or UTF-16; rows oldest or newest first. Rows that cannot be taken are listed "
          "with their line numbers and nothing is written.")
      .flag("--replace", o.replace, "puts the file's days in place of the daily file's")
      .flag("--merge", o.merge, "puts the file's days in date order among those already there")
      .either("--merge", "--replace")
      .flag("--skip-bad", o.skip_bad, "writes the good rows all the same")
      .flag("-n,--dry-run", o.dry_run, "shows what would be written, and writes nothing")
      .option("--date-format", "FORM", "DMY, MDY, YMD or YYMMDD: the dates' form",
              [&o](const std::string& name) {
                // Stored before it is tested: an unknown name leaves the form empty, and the throw
                // stops the command line there.
                o.date_format = date_format_named(name);
                if (!o.date_format) {
                  throw UsageError{"--date-format takes DMY, MDY, YMD or YYMMDD, not " +
                                   cli::quoted_argument(name)};
                }
              },
              cli::Offer::Words, {"DMY", "MDY", "YMD", "YYMMDD"})
      .choice("--decimal", o.decimal, "SIGN", {{"point", '.'}, {"comma", ','}},
              "point or comma: the prices' decimal sign")
      .option("--scale", "FACTOR", "every price times this power of ten (YEN at .0067: 100)",
              [&o](const std::string& typed) { o.scale_exponent = scale_of(typed); })
      .flag("--no-volume", o.no_volume, "stores 0 as every day's volume")
      .flag("--no-oi", o.no_oi, "stores 0 as every day's open interest")
      .currency(o.currency)
      .operand("FILE.csv", o.csv, cli::Offer::Files)
      .action([&o, out, err] { return guarded(o, err, [&] { return run_import(o, out, err); }); });
  qvdata
      .subcommand("export",
                  "writes the daily file on standard output as CSV, with a header and ISO dates.")
      .currency(o.currency)
      .action([&o, out, err] { return guarded(o, err, [&] { return run_export(o, out, err); }); });
  // run_check is given no error stream; a failure it throws still reaches `err` through guarded.
  qvdata.subcommand("check", "lists the records that look wrong, with their line numbers.")
      .currency(o.currency)
      .action([&o, out, err] { return guarded(o, err, [&] { return run_check(o, out); }); });
}

}  // namespace qv::data

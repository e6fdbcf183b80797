// qvchart: the chart of one currency's daily file in the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart_session.h"
#include "chart/chart_terminal.h"
#include "chart/currency_name.h"
#include "console/platform/posix.h"
#include "console/platform/program_options.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvchart [--dir DIR] [--forward POINTS] [--ascii] CURRENCY\n"
    "Shows the days of a currency's daily file as candles, with its pivot,\n"
    "Fibonacci and moving-average levels, in the terminal.\n"
    "\n"
    "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n"
    "currency (DMARK, \"D MARK\", SWISS, YEN, CANADA, STERLING, AUSSIE), in any\n"
    "letter case. The daily files are in the current folder, or in DIR.\n"
    "  --forward POINTS  the forward: the ladder shows each level's cash value\n"
    "  --ascii           plain ASCII glyphs whatever the locale\n"
    "\n"
    "Keys: arrows or h l, PgUp PgDn, Home End move the day cursor; z zooms to\n"
    "weeks, months and the whole file; r pivot, f Fibonacci, m average (+ - its\n"
    "days), a the ladder ([ ] scroll it, c types a forward); P prints; ? the\n"
    "keys; q or Escape ends. See qvchart(1).\n";

struct Usage {
  std::string message;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  using namespace qv::chart;
  std::string dir = ".";
  std::optional<float> forward;
  chart::TerminalChoices choices;
  std::optional<std::string> name;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string_view a = argv[i];
      if (a == "--help" || a == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (a == "--version") {
        std::printf("qvchart (QUOVANT) %s\n", quovant_version());
        return 0;
      }
      if (a == "--ascii") {
        choices.ascii = true;
      } else if (a == "--dir" || a == "--forward") {
        if (i + 1 >= argc) throw Usage{std::string(a) + " needs a value"};
        const std::string value = argv[++i];
        if (a == "--dir") {
          dir = value;
        } else {
          const std::optional<float> f = parse_typed_number(value);
          if (!f || value.empty())
            throw Usage{"--forward takes a number, not " + quoted_argument(value)};
          forward = *f;
        }
      } else if (a.size() > 1 && a[0] == '-') {
        throw Usage{"unknown option " + quoted_argument(a)};
      } else if (name) {
        throw Usage{"takes one CURRENCY, not also " + quoted_argument(a)};
      } else {
        name = std::string(a);
      }
    }
    if (!name) throw Usage{"needs a CURRENCY"};
    const Currency* currency = currency_named(*name);
    if (!currency) throw Usage{no_such_currency(*name)};
    ChartSession session(dir, *currency, forward);
    const char* printer_setting = std::getenv("QV_PRINTER");
    PosixPrinter printer(printer_setting ? printer_setting : "");
    const int status = run_in_terminal(session, printer, choices);
    const std::string told = printouts_told(printer.printouts(), printer.destination());
    if (!told.empty()) std::fprintf(stderr, "qvchart: %s\n", told.c_str());
    return status;
  } catch (const Usage& u) {
    std::fprintf(stderr, "qvchart: %s (try 'qvchart --help')\n", u.message.c_str());
    return 2;
  } catch (const ChartSession::EmptyFile& e) {
    std::fprintf(stderr, "qvchart: %s: holds no days yet\n", e.file.c_str());
    return 1;
  } catch (const ConsoleError& e) {
    std::fprintf(stderr, "qvchart: %s\n", read_failure_text(e, dir).c_str());
    return 1;
  }
}

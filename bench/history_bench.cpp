// Speed of the data history on long daily files: the history printout to a
// file printer, the rebuild of a daily file from the correction's temporary
// file, and a whole correction run through the headless console with every
// day confirmed by keys typed ahead. bench/history_compare.sh runs it beside
// awk and cp on the same files.
//
//   history_bench print DIR      prints DM.ASC of DIR to DIR/LPT1.TXT
//   history_bench rebuild DIR    rebuilds DIR/DM.ASC from DIR/DM2.ASC
//   history_bench correct DIR    a D MARK correction run over DIR/DM.ASC
//
// Each prints one line: wall time in milliseconds, the program's own
// processor time, the days handled (per second for the correction run) and
// the peak resident memory in KiB.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_clock.h"
#include "console/model/console.h"
#include "console/platform/posix.h"
#include "console/testing/headless.h"
#include "history/correction.h"
#include "history/daily_rebuild.h"
#include "history/data_history.h"
#include "marketdata/records.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::bench;

// A keyboard that types the correction menu's choice 1 and then Enter for
// ever: every field kept, every day confirmed. It counts the Enters, and
// needs no memory for them however long the file.
class EnterForever : public qv::ScriptedTerminal {
 public:
  int get_key() override {
    if (typed_ < 1) {
      ++typed_;
      return '1';
    }
    ++enters;
    return '\r';
  }
  long enters = 0;

 private:
  int typed_ = 0;
};

struct Timing {
  Clock::time_point wall = Clock::now();
  double cpu = cpu_ms();
  void report(const char* what, long days) const {
    const double ms = ms_since(wall);
    std::printf("%s: %.1f ms wall, %.1f ms cpu, %ld days, %.0f days/s, peak rss %ld KiB\n", what,
                ms, cpu_ms() - cpu, days, static_cast<double>(days) / (ms / 1e3), peak_rss_kib());
  }
};

long count_lines(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  long lines = 0;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    lines += std::count(buf, buf + n, '\n');
  std::fclose(f);
  return lines;
}

int run(const std::string& mode, const fs::path& dir) {
  // The rebuild counts its own days: a pass of the bench's own over the
  // file would be timed with it.
  long days = mode == "rebuild" ? 0 : count_lines(dir / "DM.ASC");
  qv::RecordingPrinter recorded;
  qv::PosixPrinter to_file((dir / "LPT1.TXT").string(), dir);
  EnterForever keys;
  qv::RecordingLauncher launcher;
  qv::Printer* printer = mode == "print" ? static_cast<qv::Printer*>(&to_file) : &recorded;
  qv::Console con(qv::Platform{keys, *printer, launcher, dir});
  qv::SharedRecords records;
  try {
    const Timing t;
    if (mode == "print") {
      qv::print_history(con, records, 1);
    } else if (mode == "rebuild") {
      days = static_cast<long>(qv::rebuild_daily_file(con, "DM2.ASC", "DM.ASC"));
    } else if (mode == "correct") {
      if (qv::run_correction(con, records) != qv::CorrectionEnd::Completed) return 1;
    } else {
      return 2;
    }
    t.report(mode.c_str(), days);
  } catch (const qv::ConsoleError& err) {
    std::fprintf(stderr, "%s\n", err.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: history_bench print|rebuild|correct DIR\n");
    return 2;
  }
  return run(argv[1], fs::absolute(argv[2]));
}

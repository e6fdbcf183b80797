// Speed of the data history on long daily files: the history printout to a
// file printer, the rebuild of a daily file from the correction's temporary
// file, and a whole correction run through the headless console with every
// day confirmed by keys typed ahead. bench/history_compare.sh runs it beside
// awk and cp on the same files.
//
//   history_bench print DIR      prints DM.ASC of DIR to DIR/LPT1.TXT
//   history_bench rebuild DIR    rebuilds DIR/DM.ASC from DIR/DM2.ASC
//   history_bench correct DIR    a D MARK correction run over DIR/DM.ASC
//   history_bench same DIR       whether DIR/DM.ASC is, byte for byte, what
//                                the long way makes of DIR/DM2.ASC: every
//                                value read one by one and written in file
//                                form by its exact digits
//
// Each timed mode prints one line: wall time in milliseconds, the program's
// own processor time, the days handled (per second for the correction run)
// and the peak resident memory in KiB.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_clock.h"
#include "console/model/console.h"
#include "console/platform/posix.h"
#include "console/records/number_format.h"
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

std::string file_text(const fs::path& file) {
  std::string text;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return text;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// The rebuild checked against the long way: DM2.ASC read value by value
// through the record files, each value formatted by its exact digits, the
// lines compared with those of DM.ASC.
int same(qv::Console& con, const fs::path& dir) {
  constexpr int kTemp = 2;
  con.open_file("DM2.ASC", qv::FileMode::Read, kTemp);
  std::string expected;
  float day[7];
  while (!con.at_end(kTemp)) {
    con.read_values(kTemp, {&day[0], &day[1], &day[2], &day[3], &day[4], &day[5], &day[6]});
    for (int i = 0; i < 7; ++i) {
      if (i > 0) expected += ',';
      expected += qv::format_file_exact(day[i]);
    }
    expected += "\r\n";
  }
  con.close_file({kTemp});
  const std::string rebuilt = file_text(dir / "DM.ASC");
  if (rebuilt == expected) {
    std::printf("DM.ASC is the long way's rebuild of DM2.ASC, %zu bytes\n", rebuilt.size());
    return 0;
  }
  const auto at = static_cast<std::size_t>(
      std::mismatch(rebuilt.begin(), rebuilt.end(), expected.begin(), expected.end()).first -
      rebuilt.begin());
  const long line = std::count(rebuilt.begin(), rebuilt.begin() + static_cast<long>(at), '\n') + 1;
  std::fprintf(stderr, "DM.ASC differs from the long way's rebuild at byte %zu, line %ld\n", at,
               line);
  return 1;
}

int run(const std::string& mode, const fs::path& dir) {
  // The rebuild counts its own days: a pass of the bench's own over the
  // file would be timed with it.
  long days = mode == "rebuild" || mode == "same" ? 0 : count_lines(dir / "DM.ASC");
  qv::RecordingPrinter recorded;
  qv::PosixPrinter to_file((dir / "LPT1.TXT").string(), dir);
  EnterForever keys;
  qv::RecordingLauncher launcher;
  qv::Printer* printer = mode == "print" ? static_cast<qv::Printer*>(&to_file) : &recorded;
  qv::Console con(qv::Platform{keys, *printer, launcher, dir});
  qv::SharedRecords records;
  try {
    if (mode == "same") return same(con, dir);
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
    std::fprintf(stderr, "usage: history_bench print|rebuild|correct|same DIR\n");
    return 2;
  }
  return run(argv[1], fs::absolute(argv[2]));
}

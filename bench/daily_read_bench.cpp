// Speed of the daily files: the read loop of a daily file to its last record
// (the work behind every calculator that starts from the latest day), and a
// whole day of data entry on a long file through the headless console.
//
//   daily_read_bench generate FILE COUNT   writes COUNT daily records to FILE
//   daily_read_bench read FILE [RUNS]      reads FILE to its last record
//                                           (Console::read_to_last_record)
//   daily_read_bench loop FILE [RUNS]      the same, value by value through
//                                           at_end and read_values
//   daily_read_bench entry [RECORDS] [RUNS] one day of data entry on a file of
//                                           RECORDS days (5000: twenty years)
//
// Each prints one line of figures: wall time in milliseconds (best of RUNS),
// the program's own processor time, and the peak resident memory in KiB.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "console/model/console.h"
#include "console/testing/headless.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "marketdata/data_entry.h"
#include "marketdata/records.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::bench;

// Days as a trader types them: dates counting up, D MARK prices moving a few
// points, volume and open interest in the tens of thousands. Lines in the
// file form with CR LF, about 45 bytes each.
std::string daily_lines(long count) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 46);
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (long i = 0; i < count; ++i) {
    const long year = 70 + (i / 250) % 30;
    const long day = i % 250;
    const long date = year * 10000 + (1 + day / 21) * 100 + 1 + day % 21;
    const unsigned open = 6000 + next() % 900;
    char line[96];
    std::snprintf(line, sizeof line, "%ld,.%u,.%u,.%u,.%u,%u,%u\r\n", date, open,
                  open + 10 + next() % 40, open - 10 - next() % 40, open - 20 + next() % 40,
                  10000 + next() % 40000, 30000 + next() % 60000);
    out += line;
  }
  return out;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

int generate(const char* file, long count) {
  write_bytes(file, daily_lines(count));
  return 0;
}

// `loop`: the value-by-value read loop instead of the one-pass operation.
int read(const char* file, int runs, bool loop) {
  const fs::path path = fs::absolute(file);
  qv::ScriptedTerminal terminal;
  qv::RecordingPrinter printer;
  qv::RecordingLauncher launcher;
  qv::Console con(qv::Platform{terminal, printer, launcher, path.parent_path()});
  const std::string name = path.filename().string();

  double best = 1e300;
  qv::DailyRecord last;
  const double cpu_start = cpu_ms();
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (loop) {
      con.open_file(name, qv::FileMode::Read, 1);
      while (!con.at_end(1)) qv::read_daily_record(con, 1, last);
      con.close_file({1});
    } else {
      qv::read_last_record_of(con, name.c_str(), 1, last);
    }
    best = std::min(best, ms_since(start));
  }
  const double cpu = (cpu_ms() - cpu_start) / runs;
  std::printf("%s %s: best %.2f ms, cpu %.2f ms per read, peak rss %ld KiB, last date %.0f\n",
              loop ? "loop" : "read", name.c_str(), best, cpu, peak_rss_kib(),
              static_cast<double>(last.date));
  return 0;
}

// A terminal that notes the clocks when the "C" of the data entry screen is
// taken and when the more-entries screen asks for its key (the script then
// being empty): the span between is one day of data entry.
class TimingTerminal : public qv::ScriptedTerminal {
 public:
  int get_key() override {
    if (keys.empty()) {
      stop_wall = Clock::now();
      stop_cpu = cpu_ms();
    } else if (keys.front() == 'C' && !started) {
      started = true;
      start_wall = Clock::now();
      start_cpu = cpu_ms();
    }
    return ScriptedTerminal::get_key();
  }
  bool started = false;
  Clock::time_point start_wall, stop_wall;
  double start_cpu = 0, stop_cpu = 0;
};

int entry(long records, int runs) {
  const fs::path dir = fs::temp_directory_path() / ("quovant-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string history = daily_lines(records);
  write_bytes(dir / "CHM.ASC", ".685,.571\r\n");

  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    write_bytes(dir / "DM.ASC", history);
    TimingTerminal terminal;
    qv::RecordingPrinter printer;
    qv::RecordingLauncher launcher;
    qv::Console con(qv::Platform{terminal, printer, launcher, dir});
    // The whole day typed ahead: C, seven answers, Enter at the check.
    terminal.keys = qv::to_keys("C991231\r.6544\r.6581\r.6522\r.657\r24561\r67890\r\r");
    qv::SharedRecords state;
    try {
      qv::run_data_entry(con, state, qv::currency(1));
    } catch (const qv::ScriptExhausted&) {
    }
    wall.push_back(
        std::chrono::duration<double, std::milli>(terminal.stop_wall - terminal.start_wall)
            .count());
    cpu.push_back(terminal.stop_cpu - terminal.start_cpu);
  }
  fs::remove_all(dir);
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "entry on %ld records: median wall %.3f ms, median cpu %.3f ms, worst wall %.3f ms "
      "(%d runs), peak rss %ld KiB\n",
      records, wall[wall.size() / 2], cpu[cpu.size() / 2], wall.back(), runs, peak_rss_kib());
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: daily_read_bench generate FILE COUNT\n"
               "       daily_read_bench read FILE [RUNS]\n"
               "       daily_read_bench loop FILE [RUNS]\n"
               "       daily_read_bench entry [RECORDS] [RUNS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  if (mode == "generate" && argc == 4) return generate(argv[2], std::atol(argv[3]));
  if ((mode == "read" || mode == "loop") && (argc == 3 || argc == 4)) {
    return read(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1, mode == "loop");
  }
  if (mode == "entry" && argc <= 4) {
    return entry(argc >= 3 ? std::atol(argv[2]) : 5000,
                 argc == 4 ? std::max(1, std::atoi(argv[3])) : 51);
  }
  return usage();
}

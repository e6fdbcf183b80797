// Speed and memory of the moving averages over a long daily file: the whole
// screen flow through the headless console (MA menu, kind menu, questions,
// the series read from the file, the results), as a trader runs it.
//
//   moving_average_bench FILE KIND DAYS
//     KIND 1 simple, 2 linear. FILE is taken as the D MARK daily file.
//     Prints the average as the results screen shows it, then the wall time
//     of the flow in milliseconds, the program's processor time and its peak
//     resident memory in KiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "console/model/console.h"
#include "console/testing/headless.h"
#include "indicators/moving_average_screen.h"
#include "marketdata/records.h"

namespace {

namespace fs = std::filesystem;

double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long peak_rss_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// The figure after the label of the average's result row.
std::string shown_average(const qv::Headless& h, int row) {
  const std::string text = h.trimmed(row);
  return text.substr(text.find_last_of(' ') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[2]) != "1" && std::string(argv[2]) != "2")) {
    std::fprintf(stderr, "usage: moving_average_bench FILE KIND(1|2) DAYS\n");
    return 2;
  }
  const std::string kind = argv[2];
  qv::Headless h;
  fs::create_symlink(fs::absolute(argv[1]), h.dir() / "DM.ASC");
  // The MA menu, D MARK, the kind, a name, N, no bands; the flow stops at
  // the copy question when the keys run out.
  h.type("1\r" + kind + "\rBENCH\r" + argv[3] + "\rN");
  qv::SharedRecords records;
  const double cpu_start = cpu_ms();
  const auto start = std::chrono::steady_clock::now();
  h.run([&] { qv::run_moving_averages(h.console(), records); });
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpu_ms() - cpu_start;
  const std::string average = shown_average(h, kind == "1" ? 13 : 11);
  std::printf("%s wall %.2f ms cpu %.2f ms peak %ld KiB\n", average.c_str(), wall, cpu,
              peak_rss_kib());
  return average.empty() ? 1 : 0;
}

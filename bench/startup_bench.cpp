// Benchmark of QVMAIN's start-up. First the latest entries table as the
// start-up shows it: six daily files of 20 years each (5,000 records), read
// to their last records and painted, through the headless console; the time
// per call and the heap the call needs at its peak, which must be the same
// for 500-record and 5,000-record files: the files are streamed, never held.
// Then the whole start-up of the real program in a pseudo-terminal, in a
// copy of the sample data with its batch file, every key typed ahead: from
// the start of QVMAIN to the main menu on the screen, which must take no more
// than the fixed pause of the latest entries table and 10 ms. Any QVMAIN
// named on the command line is timed beside the one built here.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "console/testing/headless.h"
#include "history/latest_entries.h"
#include "marketdata/currency.h"

namespace {

// Heap in use and its peak, counted by the global allocation functions below.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
std::atomic<long long> g_allocations{0};

void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const long long now = g_live += static_cast<long long>(malloc_usable_size(p));
  ++g_allocations;
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

constexpr int kLongFile = 5000;  // about twenty years of trading days
constexpr int kShortFile = 500;
constexpr int kCalls = 200;
constexpr double kBudgetMs = 10.0;

// A daily file of `records` lines in the form the system writes, prices
// wandering around `level` (in points).
std::string daily_file(int records, int level, unsigned seed) {
  std::string text;
  text.reserve(static_cast<std::size_t>(records) * 48);
  unsigned x = seed;
  auto next = [&x](int span) {
    x = x * 1664525u + 1013904223u;
    return static_cast<int>((x >> 8) % static_cast<unsigned>(span));
  };
  int close = level;
  for (int i = 0; i < records; ++i) {
    const int year = 5 + i / 250;  // 050103, 050104, ... twenty years on
    const int month = 1 + (i % 250) / 21;
    const int day = 1 + (i % 250) % 21;
    const int open = close + next(21) - 10;
    close = open + next(81) - 40;
    const int high = std::max(open, close) + next(30);
    const int low = std::min(open, close) - next(30);
    auto price = [](int p) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d.%04d", p / 10000, p % 10000);
      std::string s = buf;
      while (s.back() == '0') s.pop_back();
      if (s.rfind("0.", 0) == 0) s.erase(0, 1);
      return s;
    };
    char line[96];
    std::snprintf(line, sizeof line, "%02d%02d%02d,%s,%s,%s,%s,%d,%d\r\n", year % 100, month, day,
                  price(open).c_str(), price(high).c_str(), price(low).c_str(),
                  price(close).c_str(), 5000 + next(55000), 20000 + next(100000));
    text += line;
  }
  return text;
}

void write_files(qv::Headless& h, int records) {
  const int levels[] = {6544, 7577, 7388, 8123, 18988, 7433};
  unsigned seed = 7;
  for (const qv::Currency& c : qv::currencies()) {
    h.write_file(c.daily_file, daily_file(records, levels[c.number - 1], seed++));
  }
}

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One call of the table, answered with M.
void one_call(qv::Headless& h) {
  h.type("M");
  if (!h.run([&] { qv::show_latest_entries(h.console()); })) std::abort();
}

// Heap the call needs beyond what was in use before it.
long long peak_heap_of_call(int records) {
  qv::Headless h;
  write_files(h, records);
  one_call(h);  // warm
  const long long before = g_live.load();
  g_peak.store(before);
  one_call(h);
  return g_peak.load() - before;
}

namespace fs = std::filesystem;

constexpr int kStartRuns = 20;
constexpr double kFixedDelaysMs = 250.0;  // the latest entries table's closing pause
constexpr double kStartSlackMs = 10.0;

// One start of `qvmain` in `dir` in a pseudo-terminal of 80 x 25: the keys for
// the banner, the contents, the disclaimer and the table typed before it
// starts; milliseconds until the main menu's prompt is on the screen, or a
// negative value if it never came.
double one_start_ms(const fs::path& qvmain, const fs::path& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("QV_PRINTER");
    ::unsetenv("NO_COLOR");
    ::execl(qvmain.c_str(), qvmain.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (::write(master, "   M", 4) != 4) return -1;
  std::string seen;
  double ms = -1;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    char buf[8192];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find("MAKE A SELECTION") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
               .count();
      break;
    }
  }
  if (::write(master, "18\r", 3) != 3) {
  }
  for (;;) {  // read what is left until the program has ended
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    char buf[8192];
    if (::read(master, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(master);
  return ms;
}

struct StartTimes {
  double min = 0;
  double median = 0;
  bool ok = true;
};

StartTimes time_starts(const fs::path& qvmain) {
  std::string pattern = (fs::temp_directory_path() / "quovant-start-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  fs::copy(fs::path(QV_SOURCE_DIR) / "sample", dir, fs::copy_options::recursive);
  std::vector<double> times;
  StartTimes t;
  one_start_ms(qvmain, dir);  // warm
  for (int i = 0; i < kStartRuns; ++i) {
    const double ms = one_start_ms(qvmain, dir);
    if (ms < 0) t.ok = false;
    times.push_back(ms);
  }
  fs::remove_all(dir);
  std::sort(times.begin(), times.end());
  t.min = times.front();
  t.median = times[times.size() / 2];
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  qv::Headless h;
  write_files(h, kLongFile);
  for (int i = 0; i < 5; ++i) one_call(h);

  std::vector<double> wall;
  std::vector<double> cpu;
  const long long allocations_before = g_allocations.load();
  for (int i = 0; i < kCalls; ++i) {
    const double c0 = cpu_ms();
    const auto w0 = std::chrono::steady_clock::now();
    one_call(h);
    const auto w1 = std::chrono::steady_clock::now();
    cpu.push_back(cpu_ms() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(w1 - w0).count());
  }
  const long long allocations = (g_allocations.load() - allocations_before) / kCalls;
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());

  const long long heap_short = peak_heap_of_call(kShortFile);
  const long long heap_long = peak_heap_of_call(kLongFile);

  std::printf("latest entries, six files of %d records, %d calls\n", kLongFile, kCalls);
  std::printf("  wall per call: min %.3f ms, median %.3f ms, max %.3f ms\n", wall.front(),
              wall[wall.size() / 2], wall.back());
  std::printf("  cpu per call:  min %.3f ms, median %.3f ms\n", cpu.front(), cpu[cpu.size() / 2]);
  std::printf("  allocations per call: %lld\n", allocations);
  std::printf("  peak heap of a call: %lld bytes with %d records, %lld bytes with %d records\n",
              heap_short, kShortFile, heap_long, kLongFile);

  bool fast = cpu[cpu.size() / 2] < kBudgetMs;
  const bool flat = heap_long <= heap_short;
#ifdef __OPTIMIZE__
  std::printf("%s: median cpu time under %.0f ms\n", fast ? "PASS" : "FAIL", kBudgetMs);
#else
  // The budget holds for the optimised program; a build without optimisation
  // only reports its time.
  std::printf("NOTE: unoptimised build, the %.0f ms budget is not checked\n", kBudgetMs);
  fast = true;
#endif
  std::printf("%s: memory does not grow with the files\n", flat ? "PASS" : "FAIL");

  std::vector<fs::path> programs{fs::path(QV_BINARY_DIR) / "bin" / "qvmain"};
  for (int i = 1; i < argc; ++i) programs.emplace_back(argv[i]);
  bool started = true;
  bool quick = true;
  std::printf("start of QVMAIN to the main menu, keys typed ahead, %d runs (fixed pause %.0f ms)\n",
              kStartRuns, kFixedDelaysMs);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const StartTimes t = time_starts(programs[i]);
    std::printf("  %s: min %.1f ms, median %.1f ms (%.1f ms beyond the fixed pause)\n",
                programs[i].c_str(), t.min, t.median, t.median - kFixedDelaysMs);
    if (i == 0) {
      started = t.ok;
      quick = t.median <= kFixedDelaysMs + kStartSlackMs;
    }
  }
  std::printf("%s: every start reached the main menu\n", started ? "PASS" : "FAIL");
#ifdef __OPTIMIZE__
  std::printf("%s: median start within the fixed pause and %.0f ms\n", quick ? "PASS" : "FAIL",
              kStartSlackMs);
#else
  quick = true;
#endif
  return fast && flat && started && quick ? 0 : 1;
}

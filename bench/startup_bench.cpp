// Benchmark of the latest entries table as the start-up shows it: six daily
// files of 20 years each (5,000 records), read to their last records and
// painted, through the headless console. Reports the time per call and the
// heap the call needs at its peak, which must be the same for 500-record and
// 5,000-record files: the files are streamed, never held.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/headless.h"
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

}  // namespace

int main() {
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
  return fast && flat ? 0 : 1;
}

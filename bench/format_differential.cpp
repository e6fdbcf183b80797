// The long run of the file form's differential check: the short digits of
// <charconv> (format_file) against the exact decimal expansion
// (format_file_exact) on every price of four decimals from 0 to 3, both
// signs, and on COUNT floats of random bit patterns (every finite float and
// the infinities and NaNs among them), with the time each path took.
//
//   format_differential [COUNT] [SEED]    (default 20,000,000 and 1)
//
// Prints the number of values compared and of those that differ (the first
// few shown); exits 1 when any differs.
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/records/number_format.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 20000000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(count) + 60002);
  for (int k = 0; k <= 30000; ++k) {
    char price[16];
    std::snprintf(price, sizeof price, "%d.%04d", k / 10000, k % 10000);
    const float v = *qv::parse_file_number(price);
    values.push_back(v);
    values.push_back(-v);
  }
  std::mt19937 gen(seed);
  for (long i = 0; i < count; ++i) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(gen())));
  }

  // Each path over all values once, timed, then the two compared.
  std::size_t bytes_fast = 0;
  std::size_t bytes_exact = 0;
  auto start = Clock::now();
  for (float v : values) bytes_fast += qv::format_file(v).size();
  const double fast_ms = ms_since(start);
  start = Clock::now();
  for (float v : values) bytes_exact += qv::format_file_exact(v).size();
  const double exact_ms = ms_since(start);

  long differ = 0;
  for (float v : values) {
    const std::string fast = qv::format_file(v);
    const std::string exact = qv::format_file_exact(v);
    if (fast == exact) continue;
    if (++differ <= 10) {
      std::printf("differs: %a  fast %s  exact %s\n", static_cast<double>(v), fast.c_str(),
                  exact.c_str());
    }
  }
  std::printf(
      "%zu values (every 4-decimal price 0 to 3, both signs; %ld random bit patterns): %ld "
      "differ; short digits %.1f ns, exact %.1f ns a value (%.2f of the exact time)%s\n",
      values.size(), count, differ, fast_ms * 1e6 / static_cast<double>(values.size()),
      exact_ms * 1e6 / static_cast<double>(values.size()), fast_ms / exact_ms,
      bytes_fast == bytes_exact ? "" : "; lengths differ");
  return differ == 0 ? 0 : 1;
}

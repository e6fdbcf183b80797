// The long run of the file form's differential check: the short digits of
// <charconv> (format_file) against the exact decimal expansion
// (format_file_exact) on every price of four decimals from 0 to 3, both
// signs, and on COUNT floats of random bit patterns (every finite float and
// the infinities and NaNs among them), with the time each path took. Then
// the same values through each print mask of the screens and printouts, the
// field's digits in integers (format_masked) against the exact expansion
// (format_masked_exact), with COUNT more floats of the magnitudes where the
// integer path applies (2^-27 to 2^32).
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
  if (differ != 0) return 1;

  for (long i = 0; i < count; ++i) {
    const auto bits = static_cast<std::uint32_t>(gen());
    values.push_back(std::bit_cast<float>((bits & 0x807fffffu) | ((100u + bits % 59u) << 23)));
  }
  const char* const masks[] = {"#.####", "######", ".####", "###.##",     "#",         ".##",
                               "##.##",  "#.##",   "##. ",  "$#######.#", "#######.##"};
  for (const char* mask : masks) {
    bytes_fast = 0;
    bytes_exact = 0;
    start = Clock::now();
    for (float v : values) bytes_fast += qv::format_masked(mask, v).size();
    const double mask_fast_ms = ms_since(start);
    start = Clock::now();
    for (float v : values) bytes_exact += qv::format_masked_exact(mask, v).size();
    const double mask_exact_ms = ms_since(start);
    long mask_differ = 0;
    for (float v : values) {
      const std::string fast = qv::format_masked(mask, v);
      const std::string exact = qv::format_masked_exact(mask, v);
      if (fast == exact) continue;
      if (++mask_differ <= 10) {
        std::printf("mask \"%s\" differs: %a  fast %s  exact %s\n", mask, static_cast<double>(v),
                    fast.c_str(), exact.c_str());
      }
    }
    std::printf(
        "mask \"%s\": %zu values, %ld differ; integers %.1f ns, exact %.1f ns a value"
        " (%.2f of the exact time)%s\n",
        mask, values.size(), mask_differ, mask_fast_ms * 1e6 / static_cast<double>(values.size()),
        mask_exact_ms * 1e6 / static_cast<double>(values.size()), mask_fast_ms / mask_exact_ms,
        bytes_fast == bytes_exact ? "" : "; lengths differ");
    differ += mask_differ;
  }
  return differ == 0 ? 0 : 1;
}

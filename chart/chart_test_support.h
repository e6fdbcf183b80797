// For the chart's tests: daily files of any length written into a folder,
// trading days Monday to Friday with prices that wander up and down.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::chart::test {

// `days` records from 1980-01-07 on, weekends left out; prices in points
// (65.43) when `in_points`, else as quotations (.6543). Past 2069 the dates
// start again at 1980, as a generated file of a million days must.
inline void write_days(const std::filesystem::path& file, long days, bool in_points = false) {
  std::ofstream out(file, std::ios::binary);
  int y = 1980, m = 1, d = 7, weekday = 0;  // Monday
  static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  float settle = 0.65f;
  char line[96];
  for (long i = 0; i < days;) {
    if (weekday < 5) {
      const float open = settle;
      const float move = 0.004f * static_cast<float>(std::sin(static_cast<double>(i) * 0.37)) +
                         0.001f * static_cast<float>((i * 7919) % 5 - 2);
      settle = std::fmax(0.3f, open + move);
      const float high = std::fmax(open, settle) + 0.002f;
      const float low = std::fmin(open, settle) - 0.002f;
      const float k = in_points ? 100.0f : 1.0f;
      std::snprintf(line, sizeof line, "%02d%02d%02d,%.4f,%.4f,%.4f,%.4f,%ld,%ld\r\n", y % 100, m,
                    d, open * k, high * k, low * k, settle * k, 20000 + i % 977, 60000 + i % 3331);
      out << line;
      ++i;
    }
    weekday = (weekday + 1) % 7;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (++d > kLength[m - 1] + (m == 2 && leap ? 1 : 0)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        if (++y > 2069) y = 1980;
      }
    }
  }
}

}  // namespace qv::chart::test

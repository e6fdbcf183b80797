// Speed of the number forms: the standard print form and the "#.####" mask
// over a mix of the figures the screens print (prices in decimal and in
// points, dates, volumes, negative results, tiny and huge values).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/records/number_format.h"

namespace {

const std::vector<float>& figures() {
  static const std::vector<float> values = [] {
    std::vector<float> v = {0.5512f,   1.8025f,  0.007123f, 65.43f,   141.25f,  -0.0015f,
                            900615.0f, 45000.0f, 12345.0f,  67890.0f, -250.0f,  1.0f / 3.0f,
                            12.3e6f,   1e-8f,    0.0f,      9.99996f, 1234.56f, -0.25f};
    // Settles a few points apart, as a history listing prints them.
    for (int i = 0; i < 46; ++i) v.push_back(0.5400f + 0.0003f * static_cast<float>(i));
    return v;
  }();
  return values;
}

void BM_FormatStandard(benchmark::State& state) {
  const auto& values = figures();
  for (auto _ : state) {
    for (float v : values) benchmark::DoNotOptimize(qv::format_standard(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_FormatStandard);

// The file form by its two paths: the short digits where they are provably
// the same, and the exact decimal expansion.
void BM_FormatFile(benchmark::State& state) {
  const auto& values = figures();
  for (auto _ : state) {
    for (float v : values) benchmark::DoNotOptimize(qv::format_file(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_FormatFile);

void BM_FormatFileExact(benchmark::State& state) {
  const auto& values = figures();
  for (auto _ : state) {
    for (float v : values) benchmark::DoNotOptimize(qv::format_file_exact(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_FormatFileExact);

// Telling a token already in file form, as the rebuild and the export do
// for every value.
void BM_IsFileForm(benchmark::State& state) {
  std::vector<std::string> tokens;
  for (float v : figures()) tokens.push_back(qv::format_file(v));
  for (auto _ : state) {
    for (const auto& t : tokens) benchmark::DoNotOptimize(qv::is_file_form(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(tokens.size()));
}
BENCHMARK(BM_IsFileForm);

void BM_FormatMaskedPrice(benchmark::State& state) {
  const auto& values = figures();
  for (auto _ : state) {
    for (float v : values) benchmark::DoNotOptimize(qv::format_masked("#.####", v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_FormatMaskedPrice);

void BM_ParseTypedNumber(benchmark::State& state) {
  std::vector<std::string> lines;
  for (float v : figures()) lines.push_back(qv::format_standard(v));
  for (auto _ : state) {
    for (const auto& line : lines) benchmark::DoNotOptimize(qv::parse_typed_number(line));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
}
BENCHMARK(BM_ParseTypedNumber);

}  // namespace

BENCHMARK_MAIN();

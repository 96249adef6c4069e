// Parsing a long path text: about 1 MB holding 25,000 nodes and 24,999 edges.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "core/notation.h"

namespace {

std::string long_path(int nodes) {
  std::string text;
  for (int i = 0; i < nodes; ++i) {
    if (i > 0) text += " -[edge" + std::to_string(i) + ":knows_]-> ";
    text += "(node" + std::to_string(i) + ":People)";
  }
  return text;
}

void BM_ParseLongPath(benchmark::State& state) {
  const std::string text = long_path(25000);
  for (auto _ : state) {
    auto result = velmora::parse_notation(text);
    if (!std::holds_alternative<velmora::ParsedPath>(result)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseLongPath)->Unit(benchmark::kMillisecond);

// One node whose label nests a function type 100,000 parentheses deep.
void BM_ParseDeepLabel(benchmark::State& state) {
  const std::string text = "(n:" + std::string(100000, '(') + "A" + std::string(100000, ')') + ")";
  for (auto _ : state) {
    auto result = velmora::parse_notation(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDeepLabel)->Unit(benchmark::kMillisecond);

// A failure found at the last character: the whole text is still scanned once.
void BM_FailAtEnd(benchmark::State& state) {
  const std::string text = long_path(25000) + "x";
  for (auto _ : state) {
    auto result = velmora::parse_notation(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FailAtEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

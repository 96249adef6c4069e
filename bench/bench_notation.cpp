// Parsing a long path text: about 1 MB holding 25,000 nodes and 24,999 edges.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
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

// The parser alone: a sink that only looks at the views it is given, so no
// description is built or freed.
class CountingSink final : public velmora::NotationSink {
 public:
  void reserve(std::size_t nodes, std::size_t edges) override { bytes += nodes + edges; }
  void node(const velmora::InnerText& inner) override { bytes += inner.variable.size() + inner.label.size(); }
  void edge(const velmora::InnerText& inner, std::string_view direction) override {
    bytes += inner.variable.size() + inner.label.size() + direction.size();
  }
  std::size_t bytes = 0;
};

void BM_ParseLongPathViews(benchmark::State& state) {
  const std::string text = long_path(25000);
  for (auto _ : state) {
    CountingSink sink;
    if (velmora::parse_notation(text, sink)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLongPathViews)->Unit(benchmark::kMillisecond);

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

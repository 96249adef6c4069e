// Schema matching: typical schemas, and long or deeply nested ones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/type.h"
#include "core/type_schema.h"

namespace velmora {
namespace {

Type var(const char* n) { return Type::make_variable(n); }
Type app(Type l, Type r) { return Type::make_application(std::move(l), std::move(r)); }

// `schema` is a plain pointer, so each entry must name text that outlives the table, as the string
// literals below do.
struct Typical {
  const char* schema;
  Type type;
};

// Both typical benchmarks pick a case by its position here, so adding or moving entries means
// adjusting their ranges. The table is built on the first call, outside the timed loops.
const std::vector<Typical>& typical() {
  static const Type A = var("A"), B = var("B"), C = var("C");
  // In the fourth case the space before the last "$" matters: without it the text would start with
  // "$(" and end with ")$" and be read as one group named x.
  static const std::vector<Typical> cases = {
      {"$*$", app(A, B)},
      {"$Person$", var("Person")},
      {"$A -> B$", app(A, B)},
      {"$(x:*) -> (y:*) $", app(A, B)},
      {"$(f:(x:*) -> B)$", app(A, B)},
      {"$(f:A -> B) -> C$", app(app(A, B), C)},
      {"A -> B -> C", app(A, app(B, C))},
  };
  return cases;
}

void BM_TypicalMatch(benchmark::State& state) {
  const Typical& c = typical()[state.range(0)];
  const TypeSchema schema{c.schema};
  state.SetLabel(c.schema);
  for (auto _ : state) benchmark::DoNotOptimize(schema.matches_type(c.type));
}
BENCHMARK(BM_TypicalMatch)->DenseRange(0, 6);

void BM_TypicalCapture(benchmark::State& state) {
  const Typical& c = typical()[state.range(0)];
  state.SetLabel(c.schema);
  for (auto _ : state) {
    // A fresh map for each pass, so that every match inserts its captures instead of overwriting
    // those of the pass before.
    Captures captures;
    benchmark::DoNotOptimize(matches_recursive(c.schema, c.type, captures));
    benchmark::DoNotOptimize(captures);
  }
}
// DenseRange includes both ends: cases 3, 4 and 5 are the ones with named groups, capturing x and
// y, then x and f, then f.
BENCHMARK(BM_TypicalCapture)->DenseRange(3, 5);

// "A -> A -> ... -> A" with n arrows against the equal right-nested type.
void BM_ArrowChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string schema = "A";
  Type ty = var("A");
  for (int i = 0; i < n; ++i) {
    schema += " -> A";
    ty = app(var("A"), ty);
  }
  // Built before the loop, so only matching is timed. With n = 100000 the text is 1 + 5 * 100000 =
  // 500,001 bytes.
  const TypeSchema s{schema};
  for (auto _ : state) benchmark::DoNotOptimize(s.matches_type(ty));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(schema.size()));
}
BENCHMARK(BM_ArrowChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// "$(x:(x:(x:...*)))$", about a megabyte.
void BM_NestedGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string schema = "$";
  for (int i = 0; i < n; ++i) schema += "(x:";
  schema += "*";
  schema.append(n, ')');
  schema += "$";
  // The innermost "*" accepts whatever type it meets, so this type's shape does not matter. Every
  // group is named x, so one capture remains.
  const Type ty = app(var("A"), var("B"));
  for (auto _ : state) {
    Captures captures;
    benchmark::DoNotOptimize(matches_recursive(schema, ty, captures));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(schema.size()));
}
BENCHMARK(BM_NestedGroups)->Arg(250000)->Unit(benchmark::kMillisecond);

// "(x:(x:A) -> C) -> C" nested n deep against a type as deep: the input
// where left sides are rescanned inside their groups, so the matcher moves
// to its position index.
void BM_NestedLeftGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Each level adds text on both sides of the central "A", so the halves grow separately. For n =
  // 2 they join to "(x:(x:A) -> C) -> C", matched against app(app(A, C), C).
  std::string head, tail;
  Type ty = var("A");
  for (int i = 0; i < n; ++i) {
    head += "(x:";
    tail += ") -> C";
    ty = app(ty, var("C"));
  }
  const std::string schema = head + "A" + tail;
  for (auto _ : state) {
    Captures captures;
    benchmark::DoNotOptimize(matches_recursive(schema, ty, captures));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(schema.size()));
}
BENCHMARK(BM_NestedLeftGroups)->Arg(110000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();

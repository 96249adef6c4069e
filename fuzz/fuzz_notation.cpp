// Any input either parses into a path with at least one node and fewer
// edges than nodes, or fails with one of the parser's own reasons; and the
// parser gives exactly what the reference parser of the tests gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "../tests/cpp/notation_reference.h"
#include "core/notation.h"

namespace {

// Accepts the fixed reasons by exact comparison, then the one reason that quotes a character from
// the input.
bool known_reason(std::string_view r) {
  static constexpr std::string_view kFixed[] = {
      "Pattern cannot be empty",
      "Unmatched parentheses in pattern",
      "Unmatched brackets in pattern",
      "Pattern cannot end with an edge",
      "Cannot have both <- and -> in same edge",
      "Edge pattern must contain brackets",
      "Brackets are mismatched",
      "Pattern must contain at least one node",
      "Invalid pattern: too many edges for the number of nodes",
  };
  for (auto f : kFixed) {
    if (r == f) return true;
  }
  constexpr std::string_view head = "Unexpected character '";
  constexpr std::string_view tail = "' outside of node or edge pattern";
  // The length test also keeps head and tail from overlapping, so the subtraction below cannot
  // wrap around. Head is 22 bytes and tail 33, so the shortest accepted reason has 56; a two-byte
  // character gives 57 and c = 2.
  if (r.size() < head.size() + tail.size() + 1 || !r.starts_with(head) || !r.ends_with(tail)) return false;
  std::size_t c = r.size() - head.size() - tail.size();  // one character: 1 to 4 bytes
  return c <= 4;
}

// Aborts instead of using assert, so the checks also hold in builds that define NDEBUG, and the
// fuzzer records the input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const velmora::ParsedPath& a, const velmora::ParsedPath& b) {
  // Equal counts are settled first, because the loops index b with the sizes of a.
  if (a.nodes.size() != b.nodes.size() || a.edges.size() != b.edges.size()) return false;
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    if (a.nodes[i].variable != b.nodes[i].variable || a.nodes[i].schema != b.nodes[i].schema) return false;
  }
  for (std::size_t i = 0; i < a.edges.size(); ++i) {
    const auto& x = a.edges[i];
    const auto& y = b.edges[i];
    if (x.variable != y.variable || x.schema != y.schema || x.direction != y.direction) return false;
  }
  return true;
}

// Two errors are the same only if both are InvalidPattern; a pair of any other kind counts as
// different and so fails the check.
bool same(const velmora::VelmoraError& a, const velmora::VelmoraError& b) {
  const auto* x = std::get_if<velmora::VelmoraError::InvalidPattern>(&a.kind());
  const auto* y = std::get_if<velmora::VelmoraError::InvalidPattern>(&b.kind());
  return x != nullptr && y != nullptr && x->pattern == y->pattern && x->reason == y->reason;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer's bytes have no terminator and may contain NUL, so the length has to travel with
  // the pointer.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = velmora::parse_notation(text);
  const auto expected = velmora::reference::parse_notation(text);
  // Both parsers must agree on success or failure before the contents are compared: the std::get
  // calls on `expected` below rely on it.
  check(result.index() == expected.index());
  if (auto* path = std::get_if<velmora::ParsedPath>(&result)) {
    check(same(*path, std::get<velmora::ParsedPath>(expected)));
    check(!path->nodes.empty());
    // Not an exact count: three nodes allow at most two edges, but fewer also pass.
    check(path->edges.size() < path->nodes.size());
    for (const auto& e : path->edges) {
      check(e.direction == "forward" || e.direction == "backward" || e.direction == "any");
      // A missing schema is shown by absence, so one that is present must hold text. The same goes
      // for the node fields below.
      if (e.schema) check(!e.schema->empty());
    }
    for (const auto& n : path->nodes) {
      if (n.variable) check(!n.variable->empty());
      if (n.schema) check(!n.schema->empty());
    }
    return 0;
  }
  const auto& err = std::get<velmora::VelmoraError>(result);
  check(same(err, std::get<velmora::VelmoraError>(expected)));
  const auto* k = std::get_if<velmora::VelmoraError::InvalidPattern>(&err.kind());
  check(k != nullptr);
  check(known_reason(k->reason));
  // The pattern quoted in the error may be shorter than the input but not longer.
  check(k->pattern.size() <= size);
  return 0;
}

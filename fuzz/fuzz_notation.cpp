// Any input either parses into a path with at least one node and fewer
// edges than nodes, or fails with one of the parser's own reasons.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "core/notation.h"

namespace {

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
  if (r.size() < head.size() + tail.size() + 1 || !r.starts_with(head) || !r.ends_with(tail)) return false;
  std::size_t c = r.size() - head.size() - tail.size();  // one character: 1 to 4 bytes
  return c <= 4;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = velmora::parse_notation(text);
  if (auto* path = std::get_if<velmora::ParsedPath>(&result)) {
    check(!path->nodes.empty());
    check(path->edges.size() < path->nodes.size());
    for (const auto& e : path->edges) {
      check(e.direction == "forward" || e.direction == "backward" || e.direction == "any");
      if (e.schema) check(!e.schema->empty());
    }
    for (const auto& n : path->nodes) {
      if (n.variable) check(!n.variable->empty());
      if (n.schema) check(!n.schema->empty());
    }
    return 0;
  }
  const auto& err = std::get<velmora::VelmoraError>(result);
  const auto* k = std::get_if<velmora::VelmoraError::InvalidPattern>(&err.kind());
  check(k != nullptr);
  check(known_reason(k->reason));
  check(k->pattern.size() <= size);
  return 0;
}

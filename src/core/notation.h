// The pattern notation parser: "(n:Person)-[e:knows]->(m)" into node and
// edge descriptions. Pure C++; errors are VelmoraError::InvalidPattern values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"

namespace velmora {

struct ParsedNode {
  std::optional<std::string> variable;
  std::optional<std::string> schema;  // type schema text
};

struct ParsedEdge {
  std::optional<std::string> variable;
  std::optional<std::string> schema;  // term type schema text
  std::string direction;              // "forward", "backward" or "any"
};

struct ParsedPath {
  std::vector<ParsedNode> nodes;
  std::vector<ParsedEdge> edges;
};

// Either the parsed path or the first error met.
std::variant<ParsedPath, VelmoraError> parse_notation(std::string_view text);

}  // namespace velmora

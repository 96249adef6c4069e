// The pattern notation parser: "(n:Person)-[e:knows]->(m)" into node and
// edge descriptions. Pure C++; errors are VelmoraError::InvalidPattern values.
#pragma once

#include <cstddef>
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

// What the reader found in a node's or an edge's inner text, as views into
// the text being parsed; valid only during the sink's call. An empty view
// stands for an absent part.
struct InnerText {
  std::string_view variable;
  std::string_view label;         // empty: no schema
  bool label_has_dollar = false;  // then the schema text is the label as written

  // The schema text: the label as written when it holds a "$", otherwise
  // the label between two "$". Replaces the contents of `out`; only for a
  // non-empty label.
  void schema_into(std::string& out) const;

  std::optional<std::string> variable_text() const;
  std::optional<std::string> schema_text() const;
};

// Receives the descriptions of one parse in text order. When the parse
// fails after some were passed, the receiver is to drop them.
class NotationSink {
 public:
  // Called once before the first description, with the numbers of node and
  // edge descriptions that follow when the parse succeeds.
  virtual void reserve(std::size_t nodes, std::size_t edges) = 0;
  virtual void node(const InnerText& inner) = 0;
  // `direction`: "forward", "backward" or "any".
  virtual void edge(const InnerText& inner, std::string_view direction) = 0;

 protected:
  ~NotationSink() = default;
};

// A sink that fills a path value with `nodes` and `edges` lists, sized once
// from the counts before the first description.
template <class Path>
class PathSink : public NotationSink {
 public:
  void reserve(std::size_t nodes, std::size_t edges) override {
    path.nodes.reserve(nodes);
    path.edges.reserve(edges);
  }
  Path path;

 protected:
  ~PathSink() = default;
};

// Parses `text` into `sink`: nothing on success, else the first error met.
// Long parses poll for an interruption (core/interrupt.h); whatever the
// installed hook throws leaves through here and leaves `sink` part filled.
std::optional<VelmoraError> parse_notation(std::string_view text, NotationSink& sink);

// Either the parsed path or the first error met (the same parse, collected).
std::variant<ParsedPath, VelmoraError> parse_notation(std::string_view text);

}  // namespace velmora

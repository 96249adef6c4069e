// The query builder: a queue of operations over a graph, run into variable
// bindings whenever results are asked for.
//
// A Query owns its queue, its binding map and the patterns inside its
// operations. With its copies it shares only Python objects: the graph's two
// dictionaries, the dict of each set operation, the values of the patterns'
// property maps and the property dicts of the bound nodes and edges.
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "binding/classes.h"
#include "binding/ref.h"
#include "graph.h"
#include "patterns.h"

namespace velmora {

// One bound value: a copy that shares the property dict of the node or edge
// it was taken from.
using QueryResult = std::variant<Node, Edge>;
using BindingList = std::vector<QueryResult>;

// The pattern forms that the operations share.
struct NodeForm {
  NodePattern pattern;
};
struct EdgeBetweenForm {  // an edge pattern with its two required end variables
  EdgePattern pattern;
  std::string start;
  std::string end;
};
struct PathForm {
  PathPattern pattern;
};

// What a match operation looks for.
struct MatchOp {
  using Node = NodeForm;
  struct Edge {
    EdgePattern pattern;
    std::optional<std::string> start;  // absent when the caller gave no name
    std::optional<std::string> end;
  };
  using Path = PathForm;
  std::variant<Node, Edge, Path> form;

  MatchOp clone() const;
};

// What a create operation builds (only typed node patterns build anything).
struct CreateOp {
  using Node = NodeForm;
  using Edge = EdgeBetweenForm;
  using Path = PathForm;
  std::variant<Node, Edge, Path> form;

  CreateOp clone() const;
};

// What a merge operation finds or creates; there is no path form.
struct MergeOp {
  using Node = NodeForm;
  using Edge = EdgeBetweenForm;
  std::variant<Node, Edge> form;

  MergeOp clone() const;
};

// One queued operation, in the order of its kinds.
struct QueryOperation {
  struct Match {
    MatchOp op;
  };
  struct Where {
    std::string condition;
  };
  struct Create {
    CreateOp op;
  };
  struct Set {
    std::string variable;
    Ref properties;  // the very dict the caller passed; shared by every copy
  };
  struct Delete {
    std::vector<std::string> variables;
    bool detach = false;
  };
  struct Merge {
    MergeOp op;
  };
  struct With {
    std::vector<std::string> variables;
  };
  struct OrderBy {
    std::string variable;
    std::string key;
    bool ascending = true;
  };
  struct Limit {
    std::uint64_t count = 0;
  };
  struct Skip {
    std::uint64_t count = 0;
  };
  using Kind = std::variant<Match, Where, Create, Set, Delete, Merge, With, OrderBy, Limit, Skip>;
  Kind kind;

  // Patterns copied with fresh maps (values shared), texts and lists copied,
  // a set's dict shared. Needs the interpreter lock (attaches itself).
  QueryOperation clone() const;
};

struct Query {
  Graph graph;
  std::unordered_map<std::string, BindingList> matched_vars;
  std::vector<QueryOperation> operations;

  // The same two dictionaries, the binding lists copied value by value, the
  // queue copied operation by operation.
  Query clone() const;

  // A str as its UTF-8 text. Absent: ValueError "Invalid query: Variable
  // name required"; anything else: "Invalid query: Expected string variable
  // name (variable extraction)". `value` is borrowed, may be null.
  static std::string extract_var(PyObject* value);
  // The same without an error: no name for anything but a str.
  static std::optional<std::string> extract_var_or_none(PyObject* value);

  // Runs one match operation into the bindings; raises on the first error.
  void execute_match(MatchOp op);
  // Runs one create operation.
  void execute_create(CreateOp op);
  // Runs the whole queue from its first entry, over a copy of it. The caller
  // holds the query exclusively.
  void execute_operations();
  // Runs the queue, then makes one row per position of the binding lists.
  Ref return_(const std::vector<std::string>& names);
};

// Graph.query(): a new Query on the receiver's two dictionaries.
PyObject* graph_query(PyObject* self, PyObject*);

extern const ClassDesc kQueryClass;

}  // namespace velmora

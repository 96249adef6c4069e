// The query builder: a queue of operations over a graph, run into variable
// bindings whenever results are asked for.
//
// A query and its copies share what never changes: the queued operations
// (the queue only grows, and an operation never changes once queued) and
// binding lists until one of the queries rebinds or extends them. With every
// copy they share the Python objects: the graph's two dictionaries, the dict
// of each set operation, the values of the patterns' property maps and the
// property dicts of the bound nodes and edges. A copy is therefore a few
// counted references, whatever the size of the queue and the bindings.
#pragma once

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <memory>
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
// it was taken from. An edge is bound through a counted pointer, so that a
// list of nodes stays two words a value.
using BoundEdge = std::shared_ptr<const Edge>;
using QueryResult = std::variant<Node, BoundEdge>;
using BindingList = std::vector<QueryResult>;
// A binding list shared by a query and its copies; a query that changes a
// list it shares changes its own copy of it (see Query::bind_append).
using SharedBindings = std::shared_ptr<BindingList>;

// The pattern forms that the operations share.
struct NodeForm {
  NodePattern pattern;
};
struct EdgeBetweenForm {  // an edge pattern with its two required end variables
  EdgePattern pattern;
  std::string start;
  std::string end;
};
struct EdgeForm {  // an edge pattern whose end variables may be absent
  EdgePattern pattern;
  std::optional<std::string> start;  // absent when the caller gave no name
  std::optional<std::string> end;
};
struct PathForm {
  PathPattern pattern;
};

// What a match operation looks for.
struct MatchOp {
  std::variant<NodeForm, EdgeForm, PathForm> form;
};

// What a create operation builds (only typed node patterns build anything).
struct CreateOp {
  std::variant<NodeForm, EdgeBetweenForm, PathForm> form;
};

// What a merge operation finds or creates; there is no path form.
struct MergeOp {
  std::variant<NodeForm, EdgeBetweenForm> form;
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
};

// The queue: an append-only list of operations, shared by a query and its
// copies. Each entry holds one operation and a counted link to the entry
// before it, so a copy shares the entries it has and an append adds one
// entry on top of them, leaving every other query's queue as it was. A
// query keeps alive exactly the operations of its own queue.
class OperationQueue {
 public:
  OperationQueue() noexcept = default;
  OperationQueue(const OperationQueue& o) noexcept;
  OperationQueue(OperationQueue&& o) noexcept : last_(std::exchange(o.last_, nullptr)) {}
  OperationQueue& operator=(const OperationQueue&) = delete;
  OperationQueue& operator=(OperationQueue&&) = delete;
  ~OperationQueue() { release(last_); }

  void push(QueryOperation op);
  std::size_t size() const noexcept;
  bool empty() const noexcept { return last_ == nullptr; }
  // The operations from the first to the last. They live as long as this
  // queue does.
  std::vector<const QueryOperation*> in_order() const;

 private:
  struct Entry;
  static void release(Entry* e) noexcept;
  Entry* last_ = nullptr;
};

struct Query {
  Graph graph;
  std::unordered_map<std::string, SharedBindings> matched_vars;
  OperationQueue operations;

  // The same two dictionaries, the same binding lists and the same queue.
  Query clone() const;

  // The binding list of a variable, or null when it has none.
  const BindingList* bindings(const std::string& name) const;
  // Makes `values` the variable's list (replace).
  void bind_replace(const std::optional<std::string>& variable, BindingList values);
  // Adds `value` at the end of the variable's list (append); a list that
  // another query shares is copied first.
  void bind_append(const std::optional<std::string>& variable, QueryResult value);

  // A str as its UTF-8 text. Absent: ValueError "Invalid query: Variable
  // name required"; anything else: "Invalid query: Expected string variable
  // name (variable extraction)". `value` is borrowed, may be null.
  static std::string extract_var(PyObject* value);
  // The same without an error: no name for anything but a str.
  static std::optional<std::string> extract_var_or_none(PyObject* value);

  // Runs one match operation into the bindings; raises on the first error.
  void execute_match(const MatchOp& op);
  // Runs one create operation.
  void execute_create(const CreateOp& op);
  // Runs the whole queue from its first entry. The queued operations never
  // change, so the run reads them where they are. The caller holds the
  // query exclusively.
  void execute_operations();
  // Runs the queue, then makes one row per position of the binding lists.
  Ref return_(const std::vector<std::string>& names);
};

// Graph.query(): a new Query on the receiver's two dictionaries.
PyObject* graph_query(PyObject* self, PyObject*);

extern const ClassDesc kQueryClass;

}  // namespace velmora

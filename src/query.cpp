// Query: the fluent query builder, its operation queue, the run of the queue
// against a graph and the result rows.
#include "query.h"

#include <algorithm>
#include <utility>

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/dict_walk.h"
#include "binding/frame.h"
#include "binding/messages.h"
#include "binding/runtime.h"
#include "core/error.h"
#include "core/type.h"
#include "types.h"

namespace velmora {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

using QueryObject = Instance<Query>;

Query& query_of(PyObject* self) { return as_instance<Query>(self)->value; }

// None and a missing argument are the same for every pattern argument.
PyObject* present(PyObject* o) { return is_absent(o) ? nullptr : o; }

QueryResult clone_result(const QueryResult& r) {
  if (const Node* n = std::get_if<Node>(&r)) return n->clone();
  return std::get<BoundEdge>(r);
}

BoundEdge bound_edge(Edge e) { return std::make_shared<const Edge>(std::move(e)); }

}  // namespace

// ---- Queue and copies ------------------------------------------------------

struct OperationQueue::Entry {
  std::atomic<std::size_t> rc{1};
  Entry* prev;        // the operation before, one counted reference; null for the first
  std::size_t count;  // operations up to and including this one
  QueryOperation op;
};

OperationQueue::OperationQueue(const OperationQueue& o) noexcept : last_(o.last_) {
  if (last_ != nullptr) last_->rc.fetch_add(1, std::memory_order_relaxed);
}

// Drops one reference to `e`; an entry freed gives up its reference to the
// one before it. A loop, not a recursion, so a queue of any length is freed
// in constant stack.
void OperationQueue::release(Entry* e) noexcept {
  while (e != nullptr && e->rc.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Entry* prev = e->prev;
    delete e;
    e = prev;
  }
}

void OperationQueue::push(QueryOperation op) {
  // The new entry takes over this queue's reference to the old last entry.
  const std::size_t count = last_ == nullptr ? 1 : last_->count + 1;
  last_ = new Entry{{1}, last_, count, std::move(op)};
}

std::size_t OperationQueue::size() const noexcept { return last_ == nullptr ? 0 : last_->count; }

std::vector<const QueryOperation*> OperationQueue::in_order() const {
  std::vector<const QueryOperation*> ops(size());
  std::size_t i = ops.size();
  for (const Entry* e = last_; e != nullptr; e = e->prev) ops[--i] = &e->op;
  return ops;
}

Query Query::clone() const {
  Attach attach;
  return Query{graph.clone(), matched_vars, operations};
}

// ---- Variable names --------------------------------------------------------

std::string Query::extract_var(PyObject* value) {
  if (is_absent(value)) raise(VelmoraError(VelmoraError::InvalidQuery{msg::kVariableNameRequired, std::nullopt}));
  std::optional<std::string> text = to_text_or_none(value);
  if (!text) {
    raise(VelmoraError(VelmoraError::InvalidQuery{msg::kExpectedVariableName, msg::kInVariableExtraction}));
  }
  return std::move(*text);
}

std::optional<std::string> Query::extract_var_or_none(PyObject* value) {
  if (is_absent(value)) return std::nullopt;
  return to_text_or_none(value);
}

// ---- Bindings ----------------------------------------------------------------

const BindingList* Query::bindings(const std::string& name) const {
  auto it = matched_vars.find(name);
  return it == matched_vars.end() ? nullptr : it->second.get();
}

void Query::bind_replace(const std::optional<std::string>& variable, BindingList values) {
  if (variable) matched_vars.insert_or_assign(*variable, std::make_shared<BindingList>(std::move(values)));
}

void Query::bind_append(const std::optional<std::string>& variable, QueryResult value) {
  if (!variable) return;
  SharedBindings& list = matched_vars[*variable];
  if (!list) {
    list = std::make_shared<BindingList>();
  } else if (list.use_count() != 1) {
    // Another query shares the list: this query goes on with a copy of its
    // own. The count cannot rise meanwhile: only this query, held
    // exclusively, hands the list on.
    BindingList own;
    own.reserve(list->size() + 1);
    for (const QueryResult& r : *list) own.push_back(clone_result(r));
    list = std::make_shared<BindingList>(std::move(own));
  }
  list->push_back(std::move(value));
}

// ---- Running the queue -----------------------------------------------------

namespace {

// A node match: every matching node, in graph order, replaces the variable's
// list. Untyped patterns walk the node dictionary and test each node as it
// is met; typed ones test the nodes that the look-up by type gives. A node is
// copied only once it has passed.
void match_node(Query& q, const NodePattern& p) {
  const NodePattern::Test test(p);
  BindingList found;
  if (p.type_obj) {
    for (Node& n : q.graph.get_nodes_by_type(*p.type_obj)) {
      if (test(n.type, n.properties.get())) found.emplace_back(std::move(n));
    }
  } else {
    if (test.accepts_all()) found.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(q.graph.nodes.get())));
    q.graph.visit_nodes([&](const Type& type, Ref dict) {
      if (test(type, dict.get())) found.emplace_back(Node{type, std::move(dict)});
      return true;
    });
  }
  q.bind_replace(p.variable, std::move(found));
}

// A path of two nodes and one edge: every stored edge whose term type passes
// the edge's schema and whose own end nodes pass the two node patterns.
void match_edges(Query& q, const NodePattern& from, const EdgePattern& via, const NodePattern& to) {
  const NodePattern::Test from_test(from);
  const NodePattern::Test to_test(to);
  BindingList starts;
  BindingList edges;
  BindingList ends;
  DictWalk walk(q.graph.edges.get());
  Ref key;
  Ref value;
  while (walk.next(key, value)) {
    Edge e = extract_edge(value.get());
    if (via.term_type_schema && !via.term_type_schema->matches_type(e.term.type)) continue;
    if (!from_test(e.start.type, e.start.properties.get())) continue;
    if (!to_test(e.end.type, e.end.properties.get())) continue;
    starts.emplace_back(e.start.clone());
    ends.emplace_back(e.end.clone());
    edges.emplace_back(bound_edge(std::move(e)));
  }
  // In this order, so that with a shared variable the later binding wins.
  q.bind_replace(from.variable, std::move(starts));
  q.bind_replace(via.variable, std::move(edges));
  q.bind_replace(to.variable, std::move(ends));
}

// A new node of the pattern's type with a fresh dict filled from the
// pattern's properties, stored under its uid (replacing any node of that
// type) and bound alone to the variable.
void create_node(Query& q, const NodePattern& p) {
  if (!p.type_obj) return;
  Ref type_obj = type_to_python(*p.type_obj);
  Ref dict = expect(PyDict_New());
  p.properties.for_each([&](const std::string& key, PyObject* value) {
    Ref k = make_str(key);
    checked_status(PyDict_SetItem(dict.get(), k.get(), value));
  });
  Node node = Node::make(type_obj.get(), dict.get());
  Ref uid = make_str(node.uid());
  Ref stored = node_to_python(node.clone());
  checked_status(PyDict_SetItem(q.graph.nodes.get(), uid.get(), stored.get()));
  BindingList values;
  values.emplace_back(std::move(node));
  q.bind_replace(p.variable, std::move(values));
}

// The first node that matches is appended to the variable's list; when none
// does, a typed pattern creates its node.
void merge_node(Query& q, const NodePattern& p) {
  const NodePattern::Test test(p);
  if (p.type_obj) {
    for (Node& n : q.graph.get_nodes_by_type(*p.type_obj)) {
      if (test(n.type, n.properties.get())) {
        q.bind_append(p.variable, std::move(n));
        return;
      }
    }
    create_node(q, p);
    return;
  }
  q.graph.visit_nodes([&](const Type& type, Ref dict) {
    if (!test(type, dict.get())) return true;
    q.bind_append(p.variable, Node{type, std::move(dict)});
    return false;
  });
}

// The first stored edge joining the first nodes bound to `start` and `end`
// (compared by uid) is appended to the edge variable's list. No edge is ever
// created.
void merge_edge(Query& q, const EdgeBetweenForm& m) {
  auto first_node = [&](const std::string& name) -> const Node* {
    const BindingList* list = q.bindings(name);
    if (list == nullptr || list->empty()) return nullptr;
    return std::get_if<Node>(&list->front());
  };
  const Node* s = first_node(m.start);
  const Node* e = first_node(m.end);
  if (s == nullptr || e == nullptr) return;
  const std::string start_uid = s->uid();
  const std::string end_uid = e->uid();
  DictWalk walk(q.graph.edges.get());
  Ref key;
  Ref value;
  while (walk.next(key, value)) {
    Edge edge = extract_edge(value.get());
    if (edge.start.uid() == start_uid && edge.end.uid() == end_uid) {
      q.bind_append(m.pattern.variable, bound_edge(std::move(edge)));
      return;
    }
  }
}

// Writes the set's dict into every node bound to the variable; bound edges
// are left alone.
void run_set(Query& q, const QueryOperation::Set& s) {
  const BindingList* list = q.bindings(s.variable);
  if (list == nullptr) return;
  for (const QueryResult& r : *list) {
    const Node* node = std::get_if<Node>(&r);
    if (node == nullptr) continue;
    DictWalk walk(s.properties.get());
    Ref key;
    Ref value;
    while (walk.next(key, value)) {
      checked_status(PyDict_SetItem(node->properties.get(), key.get(), value.get()));
    }
  }
}

// Removes `key` from `dict`. A failed removal (most often a key that is no
// longer there) is ignored, but an exception that is not an ordinary one (an
// internal failure of a nested call, KeyboardInterrupt) ends the run.
void remove_quietly(PyObject* dict, const std::string& uid) {
  Ref key = make_str(uid);
  if (PyDict_DelItem(dict, key.get()) != 0) discard_ordinary_error();
}

void run_delete(Query& q, const QueryOperation::Delete& d) {
  for (const std::string& name : d.variables) {
    const BindingList* list = q.bindings(name);
    if (list == nullptr) continue;
    for (const QueryResult& r : *list) {
      if (const Node* n = std::get_if<Node>(&r)) {
        remove_quietly(q.graph.nodes.get(), n->uid());
      } else {
        remove_quietly(q.graph.edges.get(), std::get<BoundEdge>(r)->uid());
      }
    }
  }
}

std::size_t longest_binding(const Query& q) {
  std::size_t n = 0;
  for (const auto& entry : q.matched_vars) n = std::max(n, entry.second->size());
  return n;
}

}  // namespace

void Query::execute_match(const MatchOp& op) {
  std::visit(Overloaded{
                 [&](const NodeForm& m) { match_node(*this, m.pattern); },
                 [](const EdgeForm&) {},
                 [&](const PathForm& m) {
                   const auto& nodes = m.pattern.nodes;
                   const auto& edges = m.pattern.edges;
                   if (nodes.size() == 1 && edges.empty()) {
                     match_node(*this, nodes[0]);
                   } else if (nodes.size() == 2 && edges.size() == 1) {
                     match_edges(*this, nodes[0], edges[0], nodes[1]);
                   }
                 },
             },
             op.form);
}

void Query::execute_create(const CreateOp& op) {
  std::visit(Overloaded{
                 [&](const NodeForm& c) { create_node(*this, c.pattern); },
                 [](const EdgeBetweenForm&) {},
                 [&](const PathForm& c) {
                   for (const NodePattern& p : c.pattern.nodes) create_node(*this, p);
                 },
             },
             op.form);
}

void Query::execute_operations() {
  if (operations.empty()) return;
  for (const QueryOperation* op : operations.in_order()) {
    std::visit(Overloaded{
                   [&](const QueryOperation::Match& m) { execute_match(m.op); },
                   [&](const QueryOperation::Create& c) { execute_create(c.op); },
                   [&](const QueryOperation::Set& s) { run_set(*this, s); },
                   [&](const QueryOperation::Delete& d) { run_delete(*this, d); },
                   [&](const QueryOperation::Merge& m) {
                     std::visit(Overloaded{
                                    [&](const NodeForm& n) { merge_node(*this, n.pattern); },
                                    [&](const EdgeBetweenForm& e) { merge_edge(*this, e); },
                                },
                                m.op.form);
                   },
                   // Where, With, OrderBy, Limit and Skip are queued only.
                   [](const auto&) {},
               },
               op->kind);
  }
}

Ref Query::return_(const std::vector<std::string>& names) {
  execute_operations();
  // Rows past the longest list among the requested names would be empty, so
  // every row up to it has at least one entry. One key str per name serves
  // every row.
  std::vector<const BindingList*> lists;
  std::vector<Ref> keys;
  lists.reserve(names.size());
  keys.reserve(names.size());
  std::size_t count = 0;
  for (const std::string& name : names) {
    const BindingList* list = bindings(name);
    lists.push_back(list);
    keys.push_back(make_str(name));
    if (list != nullptr) count = std::max(count, list->size());
  }
  Ref rows = expect(PyList_New(static_cast<Py_ssize_t>(count)));
  for (std::size_t i = 0; i < count; ++i) {
    Ref row = expect(_PyDict_NewPresized(static_cast<Py_ssize_t>(names.size())));
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (lists[j] == nullptr || lists[j]->size() <= i) continue;
      const QueryResult& r = (*lists[j])[i];
      Ref value = std::holds_alternative<Node>(r) ? node_to_python(std::get<Node>(r).clone())
                                                   : edge_to_python(std::get<BoundEdge>(r)->clone());
      checked_status(PyDict_SetItem(row.get(), keys[j].get(), value.get()));
    }
    PyList_SET_ITEM(rows.get(), static_cast<Py_ssize_t>(i), row.release());
  }
  return rows;
}

// ---- Python class ----------------------------------------------------------

namespace {

// The copy that every builder returns, taken after its append.
PyObject* copy_to_python(const Query& q) { return new_instance(q.clone()).release(); }

void append(Query& q, QueryOperation::Kind kind) { q.operations.push(QueryOperation{std::move(kind)}); }

PyObject* query_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kQueryNew, args, kwargs);
    Graph graph = arg("graph", Graph::extract, a[0]);
    return wrap_new(cls, Query{std::move(graph), {}, {}}).release();
  });
}

// Every Query method: the arguments are matched first, then the query is held
// exclusively for the rest of the call, so any Python code run by a
// conversion (an __index__, a comparison) meets the hold; then `body`
// converts the arguments and works on the query.
template <class Body>
PyObject* query_call(const CallDesc& desc, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Body&& body) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(desc, args, nargs, kwnames);
    auto hold = hold_exclusive<Query>(self);
    return body(query_of(self), a);
  });
}

// A builder: `body` converts its arguments and appends (at most) one
// operation; the result is a copy of the query taken after the append.
template <class Body>
PyObject* builder(const CallDesc& desc, PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                  Body&& body) {
  return query_call(desc, self, args, nargs, kwnames, [&](Query& q, const ParsedArgs& a) {
    body(q, a);
    return copy_to_python(q);
  });
}

// The arguments that decide what match, create and merge append, converted
// in this order: the pattern text, the node and edge variables, then the
// properties (the last parameter, at `properties_slot`).
struct DecidingArgs {
  std::optional<std::string> pattern;
  std::optional<std::string> node;
  std::optional<std::string> edge;
  PyObject* properties;  // borrowed, null when absent
};

DecidingArgs deciding_args(const ParsedArgs& a, std::size_t properties_slot) {
  DecidingArgs d;
  d.pattern = arg("pattern", to_opt_text, a[0]);
  d.node = arg("node", to_opt_text, a[1]);
  d.edge = arg("edge", to_opt_text, a[2]);
  d.properties = arg("properties", to_opt_dict, a[properties_slot]);
  return d;
}

PyObject* query_match(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryMatch, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    auto [pattern, node, edge, properties] = deciding_args(a, 9);
    if (pattern) {
      append(q, QueryOperation::Match{MatchOp{PathForm{PathPattern::parse(std::move(*pattern))}}});
    } else if (node) {
      NodePattern p = NodePattern::make(std::move(node), present(a[5]), present(a[6]), properties);
      append(q, QueryOperation::Match{MatchOp{NodeForm{std::move(p)}}});
    } else if (edge) {
      EdgePattern p = EdgePattern::make(std::move(edge), present(a[7]), present(a[8]), properties, "forward");
      std::optional<std::string> start = Query::extract_var_or_none(a[3]);
      std::optional<std::string> end = Query::extract_var_or_none(a[4]);
      append(q, QueryOperation::Match{MatchOp{EdgeForm{std::move(p), std::move(start), std::move(end)}}});
    }
  });
}

PyObject* query_where(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryWhere, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    append(q, QueryOperation::Where{arg("condition", to_text, a[0])});
  });
}

// return_ and return_distinct: the same rows; only their names differ.
template <const CallDesc& Desc>
PyObject* query_rows(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return query_call(Desc, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    std::vector<std::string> names = arg("variables", to_texts, a.star());
    return q.return_(names).release();
  });
}

PyObject* query_return_count(PyObject* self, PyObject*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_exclusive<Query>(self);
    Query& q = query_of(self);
    q.execute_operations();
    return expect(PyLong_FromSize_t(longest_binding(q))).release();
  });
}

PyObject* query_create(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryCreate, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    auto [pattern, node, edge, properties] = deciding_args(a, 7);
    if (pattern) {
      append(q, QueryOperation::Create{CreateOp{PathForm{PathPattern::parse(std::move(*pattern))}}});
    } else if (node) {
      NodePattern p = NodePattern::make(std::move(node), present(a[3]), nullptr, properties);
      append(q, QueryOperation::Create{CreateOp{NodeForm{std::move(p)}}});
    } else if (edge) {
      EdgePattern p = EdgePattern::make(std::move(edge), present(a[4]), nullptr, properties, "forward");
      std::string start = Query::extract_var(a[5]);
      std::string end = Query::extract_var(a[6]);
      append(q, QueryOperation::Create{CreateOp{EdgeBetweenForm{std::move(p), std::move(start), std::move(end)}}});
    }
  });
}

PyObject* query_set(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQuerySet, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    std::string variable = arg("variable", to_text, a[0]);
    PyObject* properties = arg("properties", to_dict, a[1]);
    append(q, QueryOperation::Set{std::move(variable), Ref::borrow(properties)});
  });
}

PyObject* query_delete(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryDelete, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    std::vector<std::string> variables = arg("variables", to_texts, a.star());
    bool detach = a[0] == nullptr ? false : arg("detach", to_bool, a[0]);
    append(q, QueryOperation::Delete{std::move(variables), detach});
  });
}

PyObject* query_merge(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryMerge, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    // A merge never reads its pattern text; it is checked as text all the same.
    auto [pattern, node, edge, properties] = deciding_args(a, 9);
    (void)pattern;
    if (node) {
      NodePattern p = NodePattern::make(std::move(node), present(a[3]), present(a[4]), properties);
      append(q, QueryOperation::Merge{MergeOp{NodeForm{std::move(p)}}});
    } else if (edge) {
      EdgePattern p = EdgePattern::make(std::move(edge), present(a[5]), present(a[6]), properties, "forward");
      std::string start = Query::extract_var(a[7]);
      std::string end = Query::extract_var(a[8]);
      append(q, QueryOperation::Merge{MergeOp{EdgeBetweenForm{std::move(p), std::move(start), std::move(end)}}});
    }
  });
}

PyObject* query_with(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryWith, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    append(q, QueryOperation::With{arg("variables", to_texts, a.star())});
  });
}

PyObject* query_order_by(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryOrderBy, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    std::string variable = arg("variable", to_text, a[0]);
    std::string key = arg("key", to_text, a[1]);
    bool ascending = a[2] == nullptr ? true : arg("ascending", to_bool, a[2]);
    append(q, QueryOperation::OrderBy{std::move(variable), std::move(key), ascending});
  });
}

PyObject* query_limit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQueryLimit, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    append(q, QueryOperation::Limit{arg("count", to_u64, a[0])});
  });
}

PyObject* query_skip(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return builder(calls::kQuerySkip, self, args, nargs, kwnames, [](Query& q, const ParsedArgs& a) {
    append(q, QueryOperation::Skip{arg("count", to_u64, a[0])});
  });
}

PyObject* query_execute(PyObject* self, PyObject*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_exclusive<Query>(self);
    Query& q = query_of(self);
    q.execute_operations();
    return copy_to_python(q);
  });
}

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

constexpr const char kMatchDoc[] =
    "match($self, pattern=None, *, node=None, edge=None, start=None, end=None, type=..., type_schema=None, "
    "term=None, term_type_schema=None, properties=None)\n--\n\n"
    "Matches nodes, edges or paths in the graph and binds query variables to\n"
    "what is found when the query runs.\n\n"
    "Args:\n"
    "    pattern: a path in the pattern notation, e.g. \"(n:Person)-[e:knows]->(m)\"\n"
    "    node: the variable of a single node to match\n"
    "    edge: the variable of a single edge to match\n"
    "    start: the variable of the edge's start node\n"
    "    end: the variable of the edge's end node\n"
    "    type: the exact type (Variable or Application) a matched node must have\n"
    "    type_schema: a type schema (text or TypeSchema) the node's type must match\n"
    "    term: the term of the edge (a Term)\n"
    "    term_type_schema: a type schema the type of the edge's term must match\n"
    "    properties: a dict of property values the node or edge must carry\n\n"
    "Returns:\n"
    "    A copy of the query with the match added, for chaining.\n\n"
    "Examples:\n"
    "    >>> q = graph.query().match(\"(a:Person)-[r:knows]->(b)\")\n"
    "    >>> q = graph.query().match(node=\"n\", type_schema=\"$Person$\")\n"
    "    >>> q = graph.query().match(edge=\"e\", start=\"a\", end=\"b\")";

constexpr const char kWhereDoc[] =
    "where($self, condition)\n--\n\n"
    "Adds a filtering clause on a condition text. Filtering is not fully\n"
    "implemented yet: the clause is queued and kept, but a run passes over it.\n\n"
    "Returns:\n"
    "    A copy of the query with the clause added, for chaining.";

constexpr const char kReturnDoc[] =
    "return_($self, *variables)\n--\n\n"
    "Runs all queued operations and returns the requested variables.\n\n"
    "Args:\n"
    "    *variables: the names of the variables to return\n\n"
    "Returns:\n"
    "    A list of dicts, one per result row, from variable name to the bound\n"
    "    Node or Edge.\n\n"
    "Example:\n"
    "    >>> rows = graph.query().match(\"(n:Person)\").return_(\"n\")\n"
    "    >>> [row[\"n\"].properties for row in rows]";

PyMethodDef query_methods[] = {
    {"match", as_method(query_match), kFast, kMatchDoc},
    {"where", as_method(query_where), kFast, kWhereDoc},
    {"return_", as_method(query_rows<calls::kQueryReturn>), kFast, kReturnDoc},
    {"return_count", query_return_count, METH_NOARGS, "return_count($self)\n--\n\n"},
    {"return_distinct", as_method(query_rows<calls::kQueryReturnDistinct>), kFast, "return_distinct($self, *variables)\n--\n\n"},
    {"create", as_method(query_create), kFast,
     "create($self, pattern=None, *, node=None, edge=None, type=..., term=None, start=None, end=None, "
     "properties=None)\n--\n\n"},
    {"set", as_method(query_set), kFast, "set($self, variable, properties)\n--\n\n"},
    {"delete", as_method(query_delete), kFast, "delete($self, *variables, detach=False)\n--\n\n"},
    {"merge", as_method(query_merge), kFast,
     "merge($self, pattern=None, *, node=None, edge=None, type=..., type_schema=None, term=None, "
     "term_type_schema=None, start=None, end=None, properties=None)\n--\n\n"},
    {"with_", as_method(query_with), kFast, "with_($self, *variables)\n--\n\n"},
    {"order_by", as_method(query_order_by), kFast, "order_by($self, variable, key, ascending=True)\n--\n\n"},
    {"limit", as_method(query_limit), kFast, "limit($self, count)\n--\n\n"},
    {"skip", as_method(query_skip), kFast, "skip($self, count)\n--\n\n"},
    {"execute", query_execute, METH_NOARGS, "execute($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot query_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(query_new)},
    {0, nullptr},
};

constexpr const char kQueryDoc[] =
    "Query(graph)\n--\n\n"
    "A fluent builder for querying the graph. Each builder method queues one\n"
    "operation and returns a copy of the query, so calls chain; the queue runs\n"
    "against the graph when results are asked for (return_, return_count,\n"
    "execute).\n\n"
    "Examples:\n"
    "    >>> person = Variable(\"Person\")\n"
    "    >>> q = graph.query().create(node=\"n\", type=person, properties={\"name\": \"Alice\"})\n"
    "    >>> rows = graph.query().match(node=\"n\", type=person).return_(\"n\")\n"
    "    >>> q = graph.query().match(\"(a:Person)-[r:knows]->(b)\").where(\"a.name = 'Alice'\")\n\n"
    "Fields:\n"
    "    graph: the graph the query reads and changes\n"
    "    matched_vars: the variable bindings made by runs (internal)\n"
    "    operations: the queued operations (internal)";

}  // namespace

const ClassDesc kQueryClass{ClassId::Query, "Query",       kQueryDoc,     sizeof(QueryObject),
                            dealloc<Query>, query_slots,   query_methods, nullptr};

PyObject* graph_query(PyObject* self, PyObject*) {
  return frame<PyObject*>(nullptr, [&] {
    Graph graph = [&] {
      auto hold = hold_shared<Graph>(self);
      return as_instance<Graph>(self)->value.clone();
    }();
    return new_instance(Query{std::move(graph), {}, {}}).release();
  });
}

}  // namespace velmora

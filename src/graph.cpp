// Node, Edge and Graph: the graph model's values and Python classes.
#include "graph.h"

#include <optional>
#include <utility>

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/dict_walk.h"
#include "binding/members.h"
#include "binding/messages.h"
#include "core/digest.h"
#include "query.h"
#include "term.h"
#include "types.h"

namespace velmora {
namespace {

using NodeObject = Instance<Node>;
using EdgeObject = Instance<Edge>;
using GraphObject = Instance<Graph>;


// The dictionary of a new node or edge: the one given (borrowed), else a new
// empty dict.
Ref property_dict(PyObject* given) { return given != nullptr ? Ref::borrow(given) : expect(PyDict_New()); }

// The properties setter shared by Node and Edge: deletion refused, then the
// value must be a dict, then the exclusive hold, under which the new dict is
// stored and the old one released. Releasing it may run Python code (a
// value's __del__); code that comes back to this object meanwhile meets the
// exclusive hold, and the field already refers to the new dict.
template <class T>
int set_properties(PyObject* self, PyObject* value) {
  if (value == nullptr) raise(PyExc_AttributeError, msg::kCantDeleteAttribute);
  PyObject* dict = arg("properties", to_dict, value);
  auto hold = hold_exclusive<T>(self);
  Ref old = std::exchange(as_instance<T>(self)->value.properties, Ref::borrow(dict));
  old.reset();
  return 0;
}

// ---- Node ------------------------------------------------------------------

PyObject* node_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kNodeNew, args, kwargs);
    PyObject* dict = arg("properties", to_opt_dict, a[1]);
    return wrap_new(cls, Node::make(a[0], dict)).release();
  });
}

int node_set_properties(PyObject* self, PyObject* value, void*) {
  return frame<int>(-1, [&] { return set_properties<Node>(self, value); });
}

Ref node_properties(const Node& n) { return n.properties.clone(); }
Ref node_type(const Node& n) { return type_to_python(n.type); }
std::string node_uid(const Node& n) { return n.uid(); }

// str and repr: "Node(" type ")".
std::string node_repr(const Node& n) {
  std::string s = "Node(";
  append_display(n.type, s);
  s += ')';
  return s;
}

PyMethodDef node_methods[] = {
    {"uid", text_method<Node, node_uid>, METH_NOARGS,
     "uid($self)\n--\n\nReturns a unique identifier for this node: the SHA-256 digest of \"node:\" followed by "
     "the uid of its type, as 64 hexadecimal characters. The properties play no part, so all nodes of equal "
     "types share one uid."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef node_getsets[] = {
    {"properties", object_getter<Node, node_properties>, node_set_properties, "", nullptr},
    {"type", object_getter<Node, node_type>, nullptr, "Returns the node's type as a new Python object, a Variable or an Application.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot node_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(node_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<Node, node_repr>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<Node, node_repr>)},
    {0, nullptr},
};

constexpr const char kNodeDoc[] =
    "Node(type, properties=None)\n--\n\n"
    "A graph node: a vertex that stands for a type and carries a property\n"
    "dictionary. The node keeps the very dictionary it is given (a new empty\n"
    "one when none is), and every copy of the node shares it.\n\n"
    "Examples:\n"
    "    >>> person = Variable(\"Person\")\n"
    "    >>> anyone = Node(person)\n"
    "    >>> alice = Node(person, {\"name\": \"Alice\"})\n"
    "    >>> print(alice)\n"
    "    Node(Person)\n\n"
    "Fields:\n"
    "    type: the type the node stands for\n"
    "    properties: the node's property dictionary";

// ---- Edge ------------------------------------------------------------------

PyObject* edge_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kEdgeNew, args, kwargs);
    PyObject* dict = arg("properties", to_opt_dict, a[3]);
    Term term = extract_term(a[0]);
    Node start = extract_node(a[1]);
    Node end = extract_node(a[2]);
    Edge e{std::move(term), std::move(start), std::move(end), property_dict(dict)};
    return wrap_new(cls, std::move(e)).release();
  });
}

int edge_set_properties(PyObject* self, PyObject* value, void*) {
  return frame<int>(-1, [&] { return set_properties<Edge>(self, value); });
}

Ref edge_properties(const Edge& e) { return e.properties.clone(); }
Ref edge_term(const Edge& e) { return term_to_python(e.term); }
Ref edge_start(const Edge& e) { return node_to_python(e.start.clone()); }
Ref edge_end(const Edge& e) { return node_to_python(e.end.clone()); }
std::string edge_uid(const Edge& e) { return e.uid(); }

// str and repr: "Edge(" name ": " start type " -> " end type ")"; the term's
// own type is not shown.
std::string edge_repr(const Edge& e) {
  std::string s = "Edge(";
  s += e.term.name;
  s += ": ";
  append_display(e.start.type, s);
  s += " -> ";
  append_display(e.end.type, s);
  s += ')';
  return s;
}

PyMethodDef edge_methods[] = {
    {"uid", text_method<Edge, edge_uid>, METH_NOARGS,
     "uid($self)\n--\n\nReturns a unique identifier for this edge: the SHA-256 digest of \"edge:\" followed by "
     "the uid of its term, as 64 hexadecimal characters. The end nodes and the properties play no part, so all "
     "edges with equal terms share one uid."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef edge_getsets[] = {
    {"properties", object_getter<Edge, edge_properties>, edge_set_properties, "", nullptr},
    {"term", object_getter<Edge, edge_term>, nullptr, "Returns a new Term object holding a copy of the edge's term.", nullptr},
    {"start", object_getter<Edge, edge_start>, nullptr,
     "Returns a new Node object for the edge's start node; it shares that node's property dictionary.", nullptr},
    {"end", object_getter<Edge, edge_end>, nullptr,
     "Returns a new Node object for the edge's end node; it shares that node's property dictionary.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot edge_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(edge_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<Edge, edge_repr>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<Edge, edge_repr>)},
    {0, nullptr},
};

constexpr const char kEdgeDoc[] =
    "Edge(term, start, end, properties=None)\n--\n\n"
    "A graph edge: a directed connection from a start node to an end node that\n"
    "stands for a term, with a property dictionary of its own. The end nodes\n"
    "are copies of the nodes given and share their property dictionaries.\n\n"
    "Examples:\n"
    "    >>> A, B = Variable(\"A\"), Variable(\"B\")\n"
    "    >>> f = Term(\"f\", Application(A, B))\n"
    "    >>> edge = Edge(f, Node(A), Node(B), {\"weight\": 1})\n"
    "    >>> print(edge)\n"
    "    Edge(f: A -> B)\n\n"
    "Fields:\n"
    "    term: the term the edge stands for\n"
    "    start: the start node\n"
    "    end: the end node\n"
    "    properties: the edge's property dictionary";

// ---- Graph -----------------------------------------------------------------

PyObject* graph_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    parse_tuple(calls::kGraphNew, args, kwargs);
    Graph g{expect(PyDict_New()), expect(PyDict_New())};
    return wrap_new(cls, std::move(g)).release();
  });
}

Ref graph_nodes(const Graph& g) { return g.nodes.clone(); }
Ref graph_edges(const Graph& g) { return g.edges.clone(); }

// "Graph(N nodes, M edges)", the counts read now; str and repr alike.
std::string graph_counts(const Graph& g) {
  std::string s = "Graph(";
  s += std::to_string(PyDict_GET_SIZE(g.nodes.get()));
  s += " nodes, ";
  s += std::to_string(PyDict_GET_SIZE(g.edges.get()));
  s += " edges)";
  return s;
}

PyMethodDef graph_methods[] = {
    {"query", graph_query, METH_NOARGS,
     "query($self)\n--\n\nCreates a query builder bound to this graph: the query reads and changes the graph's "
     "two dictionaries.\n\nExample:\n    >>> rows = graph.query().match(\"(n:Person)\").return_(\"n\")"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef graph_getsets[] = {
    {"nodes", object_getter<Graph, graph_nodes>, nullptr, "", nullptr},
    {"edges", object_getter<Graph, graph_edges>, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot graph_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(graph_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<Graph, graph_counts>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<Graph, graph_counts>)},
    {0, nullptr},
};

constexpr const char kGraphDoc[] =
    "Graph()\n--\n\n"
    "The container of a type theoretical model: nodes stand for types and\n"
    "edges for terms. Nodes and edges are kept in two dictionaries keyed by\n"
    "uid, and the graph is read and changed through the query builder.\n\n"
    "Examples:\n"
    "    >>> graph = Graph()\n"
    "    >>> node = Node(Variable(\"Person\"), {\"name\": \"Alice\"})\n"
    "    >>> graph.nodes[node.uid()] = node\n"
    "    >>> print(graph)\n"
    "    Graph(1 nodes, 0 edges)\n\n"
    "Fields:\n"
    "    nodes: the dictionary of nodes by uid\n"
    "    edges: the dictionary of edges by uid";

}  // namespace

const ClassDesc kNodeClass{ClassId::Node, "Node",       kNodeDoc,    sizeof(NodeObject),
                           dealloc<Node>, node_slots,   node_methods, node_getsets};
const ClassDesc kEdgeClass{ClassId::Edge, "Edge",       kEdgeDoc,    sizeof(EdgeObject),
                           dealloc<Edge>, edge_slots,   edge_methods, edge_getsets};
const ClassDesc kGraphClass{ClassId::Graph, "Graph",       kGraphDoc,     sizeof(GraphObject),
                            dealloc<Graph>, graph_slots,   graph_methods, graph_getsets};

// ---- Values ----------------------------------------------------------------

Node Node::make(PyObject* type_obj, PyObject* dict) {
  Attach attach;
  Type t = python_to_type(type_obj);
  return Node{std::move(t), property_dict(dict)};
}

Node Node::clone() const {
  Attach attach;
  return Node{type, properties.clone()};
}

std::string Node::uid() const {
  Sha256 sha;
  std::string type_hex;
  type_hex.reserve(64);
  append_hex(type_uid_digest(type, sha), type_hex);
  return to_hex(sha.update("node:").update(type_hex).finish());
}

Edge Edge::clone() const {
  Attach attach;
  return Edge{term, start.clone(), end.clone(), properties.clone()};
}

std::string Edge::uid() const {
  Sha256 sha;
  return to_hex(sha.update("edge:").update(term_uid(term)).finish());
}

Graph Graph::clone() const {
  Attach attach;
  return Graph{nodes.clone(), edges.clone()};
}

Graph Graph::extract(PyObject* obj) {
  auto held = cast_held<Graph>(obj);
  return held->clone();
}

// One walk over `nodes` converts every entry (key as text, value as a held
// Node) and keeps the look-up keys of the entries whose type has the uid of
// `type`; the other entries are converted and checked the same way, but
// nothing of them is kept. Two types have equal uids exactly when they are
// structurally equal, so the node's type is compared with `type` itself: no
// uid is computed and no node copied for the entries that do not match. The
// keys are then looked up in walk order: the dictionary may have changed
// through Python code run meanwhile (a key's __eq__), so each look-up may
// miss or raise.
std::vector<Node> Graph::get_nodes_by_type(const Type& type) const {
  Attach attach;
  std::vector<Ref> keys;
  {
    DictWalk walk(nodes.get());
    Ref key;
    Ref value;
    while (walk.next(key, value)) {
      std::string_view text = text_view(key.get());
      bool same;
      {
        auto held = cast_held<Node>(value.get());
        const Type& t = held->type;
        // Most look-ups ask for a variable: its test is a name comparison.
        same = type.is_variable() ? t.is_variable() && t.name() == type.name() : type_eq(t, type);
      }
      if (!same) continue;
      // An exact str is looked up as itself: a new str of its text would
      // hash and compare the same. A subclass is looked up by its text only.
      keys.push_back(PyUnicode_CheckExact(key.get()) ? std::move(key) : make_str(text));
    }
  }
  std::vector<Node> found;
  found.reserve(keys.size());
  for (const Ref& key : keys) {
    PyObject* raw = nullptr;
    if (checked_status(PyDict_GetItemRef(nodes.get(), key.get(), &raw)) == 0) continue;
    Ref value = Ref::steal(raw);
    found.push_back(extract_node(value.get()));
  }
  return found;
}

Node extract_node(PyObject* obj) {
  auto held = cast_held<Node>(obj);
  return held->clone();
}

Edge extract_edge(PyObject* obj) {
  auto held = cast_held<Edge>(obj);
  return held->clone();
}

Ref node_to_python(Node n) { return new_instance(std::move(n)); }
Ref edge_to_python(Edge e) { return new_instance(std::move(e)); }

}  // namespace velmora

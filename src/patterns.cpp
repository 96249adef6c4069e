// Node, edge and path patterns: the values, their property maps, the test of
// a node against a node pattern, and the three Python classes.
#include "patterns.h"

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/dict_walk.h"
#include "binding/members.h"
#include "core/notation.h"
#include "core/siphash.h"
#include "core/text.h"
#include "term.h"
#include "types.h"

namespace velmora {

// ---------------------------------------------------------------------------
// PropertyMap

std::size_t PropertyMap::KeyedHash::operator()(const std::string& key) const noexcept {
  SipHasher13 h(k0, k1);
  h.write(key);
  return static_cast<std::size_t>(h.finish());
}

// `capacity` is the initial bucket count, a hint and not a limit. The key lives in the hash
// functor, so moving the table keeps its entries findable.
std::unique_ptr<PropertyMap::Entries> PropertyMap::new_entries(std::size_t capacity) {
  const HashKey key = fresh_hash_key();
  return std::make_unique<Entries>(capacity, KeyedHash{key.k0, key.k1});
}

PropertyMap PropertyMap::from_dict(PyObject* dict) {
  PropertyMap map;
  DictWalk walk(dict);
  Ref key;
  Ref value;
  while (walk.next(key, value)) {
    std::string text = to_text(key.get());
    // The table is made at the first entry, not before the loop, so an empty dict leaves the map
    // as a null pointer. The key has already been converted by then: a key that is not a str
    // throws, and the half-filled map is dropped with its references.
    if (!map.entries_) map.entries_ = new_entries(0);
    map.entries_->insert_or_assign(std::move(text), std::move(value));
  }
  return map;
}

PropertyMap PropertyMap::clone() const {
  PropertyMap copy;
  // An empty map returns before attaching to the interpreter and without drawing a hash key, which
  // keeps the copying of long parsed paths cheap.
  if (empty()) return copy;
  // Cloning a value changes a Python reference count, so the thread must be attached for the whole
  // loop.
  Attach attach;
  copy.entries_ = new_entries(entries_->size());
  for (const auto& [key, value] : *entries_) copy.entries_->emplace(key, value.clone());
  return copy;
}

// ---------------------------------------------------------------------------
// NodePattern, EdgePattern, PathPattern values

NodePattern NodePattern::make(std::optional<std::string> variable, PyObject* type, PyObject* type_schema,
                              PyObject* properties) {
  Attach attach;
  NodePattern p{std::move(variable), std::nullopt, std::nullopt, PropertyMap()};
  // The conversions run in the order type, schema, properties, and the first that fails throws.
  // With both a bad type and a bad schema, the caller sees the error about the type.
  if (!is_absent(type)) p.type_obj = python_to_type(type);
  p.type_schema = to_schema_or_none(type_schema);
  if (properties != nullptr) p.properties = PropertyMap::from_dict(properties);
  return p;
}

NodePattern NodePattern::clone() const {
  Attach attach;
  // The type and schema are copied as C++ values, whereas the properties get a new table over the
  // same Python objects. A list used as a property value is therefore shared by the pattern and
  // its clone.
  return NodePattern{variable, type_obj, type_schema, properties.clone()};
}

namespace {

// Python's `actual == expected` through the interpreter, made true or false.
// `actual` is borrowed from the node's dict: it is held for the call, which
// may run Python code that changes the dict.
[[gnu::noinline]] bool python_equal(PyObject* actual, PyObject* expected) {
  Ref held = Ref::borrow(actual);
  // An __eq__ may return an object that is not a bool, so the result needs a separate truth test.
  // That test can run Python code and raise as well, and either error leaves through the checked
  // calls.
  Ref eq = checked(PyObject_RichCompare(held.get(), expected, Py_EQ));
  return checked_status(PyObject_IsTrue(eq.get())) != 0;
}

// Python's `actual == expected`, made true or false. Two exact ints or two
// exact strs are compared here: their == runs no Python code and cannot
// fail, so the answer is the interpreter's without the call.
bool values_equal(PyObject* actual, PyObject* expected) {
  // The exact type must be the same on both sides, so checking `actual` alone below covers both.
  // True against 1, or 1 against 1.0, has differing types and goes to python_equal, which still
  // finds them equal.
  if (Py_TYPE(actual) == Py_TYPE(expected)) {
    if (PyUnicode_CheckExact(actual)) {
      return actual == expected || PyUnicode_Compare(actual, expected) == 0;
    }
    if (PyLong_CheckExact(actual)) {
      if (actual == expected) return true;
      auto* a = reinterpret_cast<PyLongObject*>(actual);
      auto* e = reinterpret_cast<PyLongObject*>(expected);
      // A compact int is small enough to be read directly as a C integer. Two separate objects
      // holding 2**70 are not compact, so they fall through to python_equal; calling CompactValue
      // on them would be invalid.
      if (PyUnstable_Long_IsCompact(a) && PyUnstable_Long_IsCompact(e)) {
        return PyUnstable_Long_CompactValue(a) == PyUnstable_Long_CompactValue(e);
      }
    }
  }
  return python_equal(actual, expected);
}

}  // namespace

// Builds a whole Test for a single node, including a str for each property key. A loop over many
// nodes should make one Test and reuse it, as the graph scans do.
bool NodePattern::matches(const Node& node) const { return Test(*this)(node.type, node.properties.get()); }

NodePattern::Test::Test(const NodePattern& pattern)
    : p_(pattern), accepts_all_(!pattern.type_obj && !pattern.type_schema && pattern.properties.empty()) {
  if (pattern.type_schema) schema_.emplace(*pattern.type_schema);
  properties_.reserve(pattern.properties.size());
  // Each key str is owned here, but the expected value stays borrowed from the pattern's map.
  // Replacing or clearing the pattern's properties while the Test exists would leave these
  // pointers dangling.
  pattern.properties.for_each(
      [&](const std::string& key, PyObject* value) { properties_.emplace_back(make_str(key), value); });
}

bool NodePattern::Test::operator()(const Type& type, PyObject* node_dict) const {
  // The type and the schema are tested before the properties, so a node they reject costs no dict
  // look-up and runs no __eq__ from a property value.
  if (p_.type_obj && !type_eq(*p_.type_obj, type)) return false;
  if (schema_ && !schema_->matches(type)) return false;
  for (const auto& [name, expected] : properties_) {
    // The node's own dict entries; a subclass's methods are not consulted.
    // The dict is read afresh for every key: the comparisons run Python code.
    // The caller keeps the dict alive, the pattern the expected value.
    PyObject* actual = PyDict_GetItemWithError(node_dict, name.get());  // borrowed
    if (actual == nullptr) {
      // Null stands for both a missing key and a failed look-up, and only the error indicator
      // tells them apart. Either way the node does not match, unless the exception is one that
      // discard_ordinary_error lets through. A missing key also fails against an expected None:
      // {"age": None} does not match a node without "age".
      if (PyErr_Occurred()) discard_ordinary_error();
      return false;
    }
    // An error raised by the comparison is not turned into a mismatch; it leaves this function and
    // ends the scan.
    if (!values_equal(actual, expected)) return false;
  }
  return true;
}

EdgePattern EdgePattern::make(std::optional<std::string> variable, PyObject* term, PyObject* term_type_schema,
                              PyObject* properties, std::string direction) {
  Attach attach;
  EdgePattern p{std::move(variable), std::nullopt, std::nullopt, PropertyMap(), std::move(direction)};
  // An absent term leaves the optional empty, which is different from a term that fails to
  // convert: that one throws before the schema or the properties are looked at.
  if (!is_absent(term)) p.term = extract_term(term);
  p.term_type_schema = to_schema_or_none(term_type_schema);
  if (properties != nullptr) p.properties = PropertyMap::from_dict(properties);
  return p;
}

EdgePattern EdgePattern::clone() const {
  Attach attach;
  return EdgePattern{variable, term, term_type_schema, properties.clone(), direction};
}

PathPattern PathPattern::clone() const {
  // Held across both loops, although the clone of each node and edge attaches for itself as well.
  // The vectors are reserved at their final size, so no pattern is moved while the copy grows.
  Attach attach;
  PathPattern copy;
  copy.nodes.reserve(nodes.size());
  for (const auto& n : nodes) copy.nodes.push_back(n.clone());
  copy.edges.reserve(edges.size());
  for (const auto& e : edges) copy.edges.push_back(e.clone());
  return copy;
}

// parse_notation drives the Builder, calling node and edge as it reads. For
// "(n:Person)-[e:knows]->(m)" the path ends up with nodes n and m, the first with a schema from
// "Person", and one edge e with a schema from "knows" and the direction "forward". The text is
// taken by value, so it outlives the views handed to the Builder.
PathPattern PathPattern::parse(std::string text) {
  class Builder final : public PathSink<PathPattern> {
   public:
    // Each pattern is made in place with its members' own defaults, then
    // filled; the views become its only copies of the texts.
    void node(const InnerText& inner) override {
      NodePattern& n = path.nodes.emplace_back(std::nullopt);
      // An empty view means that the part was not written, and the optional stays unset. "()"
      // therefore gives a pattern with neither variable nor schema, which accepts every node.
      if (!inner.variable.empty()) n.variable.emplace(inner.variable);
      // The schema is created empty inside the optional and its pattern is then filled in place,
      // so no temporary schema has to be copied or moved.
      if (!inner.label.empty()) inner.schema_into(n.type_schema.emplace().pattern);
    }
    void edge(const InnerText& inner, std::string_view direction) override {
      EdgePattern& e = path.edges.emplace_back(std::nullopt);
      if (!inner.variable.empty()) e.variable.emplace(inner.variable);
      if (!inner.label.empty()) inner.schema_into(e.term_type_schema.emplace().pattern);
      // A new EdgePattern already holds "forward", so the text is written only for the other
      // directions. If the member's default changes, this test must change with it.
      if (direction != "forward") e.direction.assign(direction);  // the default of a new pattern
    }
  };
  Builder builder;
  // On an error the exception is thrown while the path still belongs to the local builder, so a
  // partly built path never reaches a caller.
  if (auto err = parse_notation(text, builder)) raise(*err);
  // The path is a member of a local object, so a plain return would try to copy it; PropertyMap
  // can only be moved, hence the explicit move.
  return std::move(builder.path);
}

// ---------------------------------------------------------------------------
// Python classes

namespace {

using NodePatternObject = Instance<NodePattern>;
using EdgePatternObject = Instance<EdgePattern>;
using PathPatternObject = Instance<PathPattern>;

// --- NodePattern ---

PyObject* node_pattern_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kNodePatternNew, args, kwargs);
    std::optional<std::string> variable = arg("variable", to_opt_text, a[0]);
    // The properties are checked here, before make converts the type and the schema. A call with
    // both a bad `properties` and a bad `type` therefore reports `properties`. The dict is
    // borrowed from the call's arguments, which stay alive until make has copied its entries.
    PyObject* properties = arg("properties", to_opt_dict, a[3]);
    return wrap_new(cls, NodePattern::make(std::move(variable), a[1], a[2], properties)).release();
  });
}

// Shows only the variable, so two patterns that differ in type, schema or properties can print the
// same text. It must not be used to compare patterns.
std::string node_pattern_repr(const NodePattern& p) { return "NodePattern(variable=" + debug_form(p.variable) + ")"; }

PyGetSetDef node_pattern_getsets[] = {
    {"variable", opt_text_field_get<NodePattern, &NodePattern::variable>, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot node_pattern_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(node_pattern_new)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<NodePattern, node_pattern_repr>)},
    {0, nullptr},
};

constexpr const char kNodePatternDoc[] =
    "NodePattern(variable=None, type=..., type_schema=None, properties=None)\n--\n\n"
    "A pattern for matching graph nodes by variable, type, type schema and\n"
    "properties. A node matches when its type equals the given type, its type\n"
    "matches the type schema, and its properties hold every given value\n"
    "(compared with ==). Parts left out match every node.\n\n"
    "Examples:\n"
    "    >>> NodePattern(variable=\"n\")\n"
    "    NodePattern(variable=Some(\"n\"))\n"
    "    >>> NodePattern(\"p\", type=Variable(\"Person\"), properties={\"name\": \"Alice\"})\n"
    "    >>> NodePattern(\"f\", type_schema=\"$* -> *$\")\n\n"
    "Fields:\n"
    "    variable: the query variable bound to the matching nodes, or None\n"
    "    type_obj: the exact type a node must have (internal)\n"
    "    type_schema: a type schema the node's type must match\n"
    "    properties: property values the node must carry";

// --- EdgePattern ---

PyObject* edge_pattern_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kEdgePatternNew, args, kwargs);
    std::optional<std::string> variable = arg("variable", to_opt_text, a[0]);
    PyObject* properties = arg("properties", to_opt_dict, a[3]);
    // Null means that the argument was left out, and only then does the default apply. An explicit
    // None is not treated as absent here, unlike for the other parameters: it goes to to_text,
    // which accepts only a str.
    std::string direction = a[4] == nullptr ? std::string("forward") : arg("direction", to_text, a[4]);
    return wrap_new(cls, EdgePattern::make(std::move(variable), a[1], a[2], properties, std::move(direction)))
        .release();
  });
}

std::string edge_pattern_repr(const EdgePattern& p) {
  // The direction is printed without quotes, while the variable takes its debug form, as in
  // EdgePattern(variable=Some("e"), direction=forward).
  return "EdgePattern(variable=" + debug_form(p.variable) + ", direction=" + p.direction + ")";
}

PyGetSetDef edge_pattern_getsets[] = {
    {"variable", opt_text_field_get<EdgePattern, &EdgePattern::variable>, nullptr, "", nullptr},
    {"direction", text_field_get<EdgePattern, &EdgePattern::direction>, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot edge_pattern_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(edge_pattern_new)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<EdgePattern, edge_pattern_repr>)},
    {0, nullptr},
};

constexpr const char kEdgePatternDoc[] =
    "EdgePattern(variable=None, term=None, term_type_schema=None, properties=None, direction=...)\n--\n\n"
    "A pattern for matching graph edges by variable, term, term type schema,\n"
    "properties and direction.\n\n"
    "Examples:\n"
    "    >>> EdgePattern(variable=\"e\")\n"
    "    EdgePattern(variable=Some(\"e\"), direction=forward)\n"
    "    >>> EdgePattern(\"k\", term_type_schema=\"$Person -> Person$\", direction=\"any\")\n\n"
    "Fields:\n"
    "    variable: the query variable bound to the matching edges, or None\n"
    "    term: the term of the edge (internal)\n"
    "    term_type_schema: a type schema the type of the edge's term must match\n"
    "    properties: property values of the edge\n"
    "    direction: \"forward\" (the default), \"backward\" or \"any\"";

// --- PathPattern ---


PyObject* path_pattern_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kPathPatternNew, args, kwargs);
    // PathPattern() and PathPattern(None) both end here with an empty path, ready for add_node and
    // add_edge. Any other argument must be a text and goes through the parser.
    if (is_absent(a[0])) return wrap_new(cls, PathPattern{}).release();
    std::string text = arg("pattern", to_text, a[0]);
    return wrap_new(cls, PathPattern::parse(std::move(text))).release();
  });
}

// A new list of new pattern objects, each holding its own copy.
template <class P>
Ref patterns_to_list(const std::vector<P>& patterns) {
  // The new list has its length set but its slots null, so it must not reach Python code before
  // the loop has filled it. If a clone throws halfway, the Ref frees the list, and list
  // deallocation copes with null slots.
  Ref list = expect(PyList_New(static_cast<Py_ssize_t>(patterns.size())));
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // PyList_SET_ITEM takes over the reference, which is why it is released, and it does not drop
    // an old item; that is right only because the slot is still null.
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), new_instance(patterns[i].clone()).release());
  }
  return list;
}

// Every read of the attribute builds the list again. Appending to path.nodes in Python changes a
// temporary list and leaves the path as it was; add_node is the way to extend it.
Ref path_pattern_nodes(const PathPattern& p) { return patterns_to_list(p.nodes); }
Ref path_pattern_edges(const PathPattern& p) { return patterns_to_list(p.edges); }

// add_node / add_edge: the receiver is held exclusively before the argument
// is converted; a copy of the argument's value is appended, and a copy of the
// whole path after the append is returned.
template <class P, std::vector<P> PathPattern::*List>
PyObject* path_pattern_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                           const CallDesc& desc) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(desc, args, nargs, kwnames);
    // The hold stays until the lambda ends, so it also covers the copy made for the result. No
    // other user can change the vectors while they are being appended to and cloned.
    auto hold = hold_exclusive<PathPattern>(self);
    // The argument is cloned before the path is touched, so a wrong type or a failed clone leaves
    // the path unchanged.
    P copy = arg("pattern", [&] { return cast_held<P>(a[0])->clone(); });
    PathPattern& path = as_instance<PathPattern>(self)->value;
    (path.*List).push_back(std::move(copy));
    // The receiver has grown too, and the two paths are separate from here on. Starting from an
    // empty p, q = p.add_node(a).add_edge(e) leaves p with 1 node and 0 edges, and q with 1 node
    // and 1 edge. Each call copies the whole path: a chain of four appends clones 1 + 2 + 3 + 4 =
    // 10 patterns for its results.
    return new_instance(path.clone()).release();
  });
}

PyObject* path_pattern_add_node(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The element type, the member and the call description must name the same kind of pattern. The
  // compiler checks the first two against each other, but nothing ties the description to them.
  return path_pattern_add<NodePattern, &PathPattern::nodes>(self, args, nargs, kwnames, calls::kPathPatternAddNode);
}

PyObject* path_pattern_add_edge(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pattern_add<EdgePattern, &PathPattern::edges>(self, args, nargs, kwnames, calls::kPathPatternAddEdge);
}

PyObject* path_pattern_parse(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(calls::kPathPatternParse, args, nargs, kwnames);
    std::string text = arg("pattern", to_text, a[0]);
    // A static method receives no class, so the result is a plain PathPattern even when parse is
    // called through a subclass. The constructor, in contrast, hands its cls to wrap_new.
    return new_instance(PathPattern::parse(std::move(text))).release();
  });
}

std::string path_pattern_repr(const PathPattern& p) {
  return "PathPattern(" + std::to_string(p.nodes.size()) + " nodes, " + std::to_string(p.edges.size()) + " edges)";
}

PyMethodDef path_pattern_methods[] = {
    {"add_node", as_method(path_pattern_add_node),
     METH_FASTCALL | METH_KEYWORDS,
     "add_node($self, pattern)\n--\n\n"
     "Adds a node pattern to the end of this path's nodes.\n\n"
     "Args:\n"
     "    pattern: the NodePattern to add; a copy of it is kept\n\n"
     "Returns:\n"
     "    a copy of the path with the node added, for chaining"},
    {"add_edge", as_method(path_pattern_add_edge),
     METH_FASTCALL | METH_KEYWORDS,
     "add_edge($self, pattern)\n--\n\n"
     "Adds an edge pattern to the end of this path's edges.\n\n"
     "Args:\n"
     "    pattern: the EdgePattern to add; a copy of it is kept\n\n"
     "Returns:\n"
     "    a copy of the path with the edge added, for chaining"},
    {"parse", as_method(path_pattern_parse),
     METH_FASTCALL | METH_KEYWORDS | METH_STATIC,
     "parse(pattern)\n--\n\n"
     "Parses a pattern text into a PathPattern.\n\n"
     "Supported forms:\n"
     "    (n), (n:Type), (:Type), ()      simple nodes\n"
     "    (a)-[e:T]->(b)                  forward edge\n"
     "    (a)<-[e:T]-(b)                  backward edge\n"
     "    (a)-[e:T]-(b)                   edge in either direction\n"
     "    (a)-[e]->(b)-[f]->(c)           paths\n\n"
     "Args:\n"
     "    pattern: the pattern text\n\n"
     "Returns:\n"
     "    the PathPattern with the text's node and edge patterns\n\n"
     "Raises:\n"
     "    ValueError: if the text is empty or malformed\n\n"
     "Examples:\n"
     "    >>> PathPattern.parse(\"(n:Person)-[e:knows]->(m)\")\n"
     "    PathPattern(2 nodes, 1 edges)\n"
     "    >>> PathPattern.parse(\"(a)<-[r]-(b)\").edges[0].direction\n"
     "    'backward'"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef path_pattern_getsets[] = {
    {"nodes", object_getter<PathPattern, path_pattern_nodes>, nullptr, "", nullptr},
    {"edges", object_getter<PathPattern, path_pattern_edges>, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot path_pattern_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(path_pattern_new)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<PathPattern, path_pattern_repr>)},
    {0, nullptr},
};

constexpr const char kPathPatternDoc[] =
    "PathPattern(pattern=None)\n--\n\n"
    "A path pattern describes a sequence of nodes and edges for graph\n"
    "traversal. It is built by hand with add_node and add_edge, or parsed\n"
    "from a pattern text.\n\n"
    "Notation:\n"
    "    (n), (n:Type), (:Type), ()      nodes, with an optional variable and type\n"
    "    -[e:Type]->                     forward edge\n"
    "    <-[e:Type]-                     backward edge\n"
    "    -[e:Type]-                      edge in either direction\n"
    "A type label after ':' is read as a type schema.\n\n"
    "Examples:\n"
    "    >>> PathPattern(\"(n:Person)-[e:knows]->(m:Person)\")\n"
    "    PathPattern(2 nodes, 1 edges)\n"
    "    >>> PathPattern(\"()-[]-()\")\n"
    "    PathPattern(2 nodes, 1 edges)\n"
    "    >>> p = PathPattern()\n"
    "    >>> p = p.add_node(NodePattern(\"a\")).add_edge(EdgePattern(\"e\")).add_node(NodePattern(\"b\"))\n\n"
    "Fields:\n"
    "    nodes: the node patterns, in order\n"
    "    edges: the edge patterns, in order";

}  // namespace

// The header's extern declaration gives these constants external linkage; a const at namespace
// scope would otherwise be private to this file, and the registration table could not take its
// address. The size is that of the whole Python object with the pattern inside it, and dealloc
// must be instantiated for the same pattern type.
const ClassDesc kNodePatternClass{ClassId::NodePattern,  "NodePattern",         kNodePatternDoc,
                                  sizeof(NodePatternObject), dealloc<NodePattern>, node_pattern_slots,
                                  nullptr,                 node_pattern_getsets};
const ClassDesc kEdgePatternClass{ClassId::EdgePattern,  "EdgePattern",         kEdgePatternDoc,
                                  sizeof(EdgePatternObject), dealloc<EdgePattern>, edge_pattern_slots,
                                  nullptr,                 edge_pattern_getsets};
// The only one of the three with a method table; the node and edge classes pass null in that place
// because they offer just their attributes and repr.
const ClassDesc kPathPatternClass{ClassId::PathPattern,  "PathPattern",         kPathPatternDoc,
                                  sizeof(PathPatternObject), dealloc<PathPattern>, path_pattern_slots,
                                  path_pattern_methods,    path_pattern_getsets};

}  // namespace velmora

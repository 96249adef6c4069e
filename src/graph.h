// Graph model values (Node, Edge, Graph) and their Python classes.
//
// Node and edge values hold a reference to the very property dict they were
// given; copies share it. Copies take Python references and so attach to the
// interpreter for their duration.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>
#include <vector>

#include "binding/classes.h"
#include "binding/dict_walk.h"
#include "binding/ref.h"
#include "core/term.h"
#include "core/type.h"

namespace velmora {

struct Node {
  Type type;
  Ref properties;  // the PropertyDict: a dict or a dict subclass, never null

  // Node::new: python_to_type of `type_obj` (TypeError unchanged); `dict`
  // (borrowed, may be null) is kept as is, else a new empty dict is made.
  static Node make(PyObject* type_obj, PyObject* dict);
  // Shares the type and takes a new reference to the same dict.
  Node clone() const;
  // SHA-256 hex of "node:" + uid(type).
  std::string uid() const;
};

struct Edge {
  Term term;
  Node start;
  Node end;
  Ref properties;

  Edge clone() const;
  // SHA-256 hex of "edge:" + uid(term).
  std::string uid() const;
};

struct Graph {
  Ref nodes;  // dict: node uid -> Node object
  Ref edges;  // dict: edge uid -> Edge object

  Graph clone() const;
  // Graph::extract: a Graph instance, held shared while its dicts are taken;
  // anything else gives the cast error naming Graph.
  static Graph extract(PyObject* obj);
  // The nodes of `nodes` whose type has the uid of `type`, as copies, in the
  // dictionary's order. Raises (PyErrSet) on a malformed dictionary.
  std::vector<Node> get_nodes_by_type(const Type& type) const;

  // Walks `nodes` in the dictionary's order, keys unread. Each value must be
  // a Node object (else the cast error naming Node), held shared while what
  // a copy of it takes is taken: `f(type, dict)` gets the node's type, which
  // lives as long as the walk's reference to the object (a node's type never
  // changes), and a new reference to its dict. `f` returns false to stop.
  template <class F>
  void visit_nodes(F&& f) const;
};

// Casts with a shared hold while copying: the cast error naming Node / Edge,
// or "Already mutably borrowed".
Node extract_node(PyObject* obj);
Edge extract_edge(PyObject* obj);

template <class F>
void Graph::visit_nodes(F&& f) const {
  DictWalk walk(nodes.get());
  Ref value;
  while (walk.next_value(value)) {
    const Type* type;
    Ref dict;
    {
      auto held = cast_held<Node>(value.get());
      type = &held->type;
      dict = held->properties.clone();
    }
    if (!f(*type, std::move(dict))) return;
  }
}

// New Python objects holding the values.
Ref node_to_python(Node n);
Ref edge_to_python(Edge e);

extern const ClassDesc kNodeClass;
extern const ClassDesc kEdgeClass;
extern const ClassDesc kGraphClass;

}  // namespace velmora

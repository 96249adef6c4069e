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
  // The nodes of `nodes` whose type has `type_uid`, as copies, in the
  // dictionary's order. Raises (PyErrSet) on a malformed dictionary.
  std::vector<Node> get_nodes_by_type(std::string_view type_uid) const;
};

// Casts with a shared hold while copying: the cast error naming Node / Edge,
// or "Already mutably borrowed".
Node extract_node(PyObject* obj);
Edge extract_edge(PyObject* obj);

// New Python objects holding the values.
Ref node_to_python(Node n);
Ref edge_to_python(Edge e);

extern const ClassDesc kNodeClass;
extern const ClassDesc kEdgeClass;
extern const ClassDesc kGraphClass;

}  // namespace velmora

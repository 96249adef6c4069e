// Node, edge and path patterns and their Python classes.
#pragma once

#include <Python.h>

#include <optional>
#include <string>
#include <vector>

#include "binding/classes.h"
#include "binding/ref.h"
#include "core/term.h"
#include "core/type.h"
#include "core/type_schema.h"
#include "graph.h"

namespace velmora {

// Text keys to shared Python values. Each map hashes with its own random
// key, so iteration order is not defined and differs between maps.
class PropertyMap {
 public:
  PropertyMap();
  PropertyMap(PropertyMap&&) noexcept = default;
  PropertyMap& operator=(PropertyMap&&) noexcept = default;

  // Copies the entries of a dict (own entries, dictionary walk); keys must
  // be str (cast error naming str, or UnicodeEncodeError).
  static PropertyMap from_dict(PyObject* dict);
  // New map with fresh hashing, same keys, new references to the same values.
  PropertyMap clone() const;

  bool empty() const;
  std::size_t size() const;
  // Visits the entries in the map's own order: f(const std::string&, PyObject* borrowed).
  template <class F>
  void for_each(F&& f) const;

 private:
  struct Impl;
  // Implementation detail filled in by patterns.cpp.
  std::vector<std::pair<std::string, Ref>> entries_;
  std::uint64_t seed_ = 0;
};

struct NodePattern {
  std::optional<std::string> variable;
  std::optional<Type> type_obj;
  std::optional<TypeSchema> type_schema;
  PropertyMap properties;

  // NodePattern::new. `type`, `type_schema`: borrowed, may be null (absent);
  // `properties`: borrowed dict or null.
  static NodePattern make(std::optional<std::string> variable, PyObject* type, PyObject* type_schema,
                          PyObject* properties);
  NodePattern clone() const;
  // Type equality, then schema, then each property with Python ==. Raises
  // (PyErrSet) only with the comparison's own error.
  bool matches(const Node& node) const;
};

struct EdgePattern {
  std::optional<std::string> variable;
  std::optional<Term> term;
  std::optional<TypeSchema> term_type_schema;
  PropertyMap properties;
  std::string direction = "forward";

  static EdgePattern make(std::optional<std::string> variable, PyObject* term, PyObject* term_type_schema,
                          PyObject* properties, std::string direction);
  EdgePattern clone() const;
};

struct PathPattern {
  std::vector<NodePattern> nodes;
  std::vector<EdgePattern> edges;

  PathPattern clone() const;
  // PathPattern::parse: raises ValueError "Invalid pattern '{pattern}': {reason}".
  static PathPattern parse(std::string text);
};

extern const ClassDesc kNodePatternClass;
extern const ClassDesc kEdgePatternClass;
extern const ClassDesc kPathPatternClass;

}  // namespace velmora

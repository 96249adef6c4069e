// Node, edge and path patterns and their Python classes.
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/classes.h"
#include "binding/ref.h"
#include "core/term.h"
#include "core/type.h"
#include "core/type_schema.h"
#include "graph.h"

namespace velmora {

// Text keys to shared Python values. Each map hashes with its own random
// key, so iteration order is not defined and differs between maps. The map
// owns one reference to each value. An empty map is one null pointer: most
// patterns have no properties, and a parsed path makes thousands of them.
class PropertyMap {
 public:
  PropertyMap() noexcept = default;
  PropertyMap(PropertyMap&&) noexcept = default;
  PropertyMap& operator=(PropertyMap&&) noexcept = default;

  // Copies the entries of a dict (own entries, dictionary walk); keys must
  // be str (cast error naming str, or UnicodeEncodeError). A later entry
  // whose key has the same text replaces the earlier one.
  static PropertyMap from_dict(PyObject* dict);
  // New map with fresh hashing, same keys, new references to the same values.
  // Attaches to the interpreter itself.
  PropertyMap clone() const;

  bool empty() const { return !entries_ || entries_->empty(); }
  std::size_t size() const { return entries_ ? entries_->size() : 0; }
  // Visits the entries in the map's own order: f(const std::string&, PyObject* borrowed).
  template <class F>
  void for_each(F&& f) const {
    if (!entries_) return;
    for (const auto& [key, value] : *entries_) f(key, value.get());
  }
  // The same, stopping at the first entry for which f returns false; true
  // when every entry passed.
  template <class F>
  bool all_of(F&& f) const {
    if (!entries_) return true;
    for (const auto& [key, value] : *entries_) {
      if (!f(key, value.get())) return false;
    }
    return true;
  }

 private:
  // SipHash-1-3 under the map's own random key.
  struct KeyedHash {
    std::uint64_t k0;
    std::uint64_t k1;
    std::size_t operator()(const std::string& key) const noexcept;
  };
  using Entries = std::unordered_map<std::string, Ref, KeyedHash>;
  // A new empty table with a fresh random key, for a map that gets entries.
  static std::unique_ptr<Entries> new_entries(std::size_t capacity);

  std::unique_ptr<Entries> entries_;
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

  // The same test made ready for the many nodes of one scan: the str of each
  // property key is made once, not once per node. Lives no longer than its
  // pattern.
  class Test {
   public:
    explicit Test(const NodePattern& pattern);
    // `dict` is borrowed: the node's property dict.
    bool operator()(const Type& type, PyObject* dict) const;
    // No type, no schema, no properties: every node passes.
    bool accepts_all() const { return accepts_all_; }

   private:
    const NodePattern& p_;
    std::optional<PreparedSchema> schema_;
    std::vector<std::pair<Ref, PyObject*>> properties_;  // key str, expected value (borrowed)
    bool accepts_all_;
  };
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

// Type schemas: pattern texts over types, interpreted afresh on every match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/type.h"

namespace velmora {

// Capture name -> the type matched at the group's place. No defined order.
using Captures = std::unordered_map<std::string, Type>;

struct TypeSchema {
  std::string pattern;  // stored verbatim

  // Matches with a fresh capture map that is then discarded.
  bool matches_type(const Type& ty) const;
};

// A schema made ready for matching many types without captures (the scans
// of a query): the common forms "$*$" and "$Name$" are decided directly, the
// rest by the matcher. Refers to the schema's text, which must outlive it.
class PreparedSchema {
 public:
  explicit PreparedSchema(const TypeSchema& schema);
  // The same answer as schema.matches_type(ty).
  bool matches(const Type& ty) const;

 private:
  enum class Form : unsigned char { Any, Name, General };
  Form form_;
  std::string_view text_;  // General: the whole text; Name: the name
};

// The matcher: true when `ty` matches `schema`; only adds to `captures`.
// Linear-time in practice and never recursive on the input: deep schemas
// and deep types are fine.
bool matches_recursive(std::string_view schema, const Type& ty, Captures& captures);

namespace detail {
// The matcher with a given budget of bytes for direct scans before it
// switches to its position index (0: index from the start). The result and
// the captures never depend on the budget; tests and fuzzers check that.
bool matches_with_scan_budget(std::string_view schema, const Type& ty, Captures& captures, std::size_t budget);
}  // namespace detail

}  // namespace velmora

// Type schemas: pattern texts over types, interpreted afresh on every match.
#pragma once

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

// The matcher: true when `ty` matches `schema`; only adds to `captures`.
bool matches_recursive(std::string_view schema, const Type& ty, Captures& captures);

}  // namespace velmora

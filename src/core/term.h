// Term values: a name and a shared immutable type.
#pragma once

#include <cstdint>
#include <string>

#include "core/type.h"

namespace velmora {

struct Term {
  std::string name;
  Type type;
};

// SHA-256 hex of "term:" + name + ":" + uid(type).
std::string term_uid(const Term& t);

// "name:type" and Term("name", type).
std::string term_str(const Term& t);
std::string term_repr(const Term& t);

// SipHash-1-3 (zero key) of: name bytes, 0xFF, the type's hash stream.
std::uint64_t term_hash(const Term& t);

// Same name byte for byte and the same or a structurally equal type.
bool term_eq(const Term& a, const Term& b);

}  // namespace velmora

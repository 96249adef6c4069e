/*
 * Derives a term's identifier, texts, hash and equality from its name and type, leaving the walk
 * over the type to the type functions.
 */
#include "core/term.h"

#include "core/digest.h"

namespace velmora {

std::string term_uid(const Term& t) {
  Sha256 sha;
  sha.update("term:").update(t.name).update(":").update(type_uid(t.type));
  return to_hex(sha.finish());
}

std::string term_str(const Term& t) {
  std::string s = t.name;
  s += ':';
  append_display(t.type, s);
  return s;
}

std::string term_repr(const Term& t) {
  std::string s = "Term(\"";
  s += t.name;
  s += "\", ";
  append_display(t.type, s);
  s += ')';
  return s;
}

std::uint64_t term_hash(const Term& t) {
  SipHasher13 h;
  h.write(t.name);
  // Well-formed UTF-8 never contains 0xFF, so this byte marks where the name ends.
  h.write_u8(0xFF);
  hash_type_stream(t.type, h);
  return h.finish();
}

bool term_eq(const Term& a, const Term& b) {
  return a.name == b.name && (a.type.node() == b.type.node() || type_eq(a.type, b.type));
}

}  // namespace velmora

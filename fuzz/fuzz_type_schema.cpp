// Fuzzes the schema matcher against a handful of types.
//
// Input: a schema text, optionally followed by a NUL byte and a variable
// name that joins the fixed types (alone and inside applications), so that
// named types and literal names can match.
//
// Checks: the matcher ends without a crash or sanitizer report; with its
// direct scans and with its position index it gives the same result and the
// same captures; and, for valid UTF-8 input, both agree with a plain
// reference matcher below that follows the matching rules word for word on
// code points, building a new text for every sub-match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/type.h"
#include "core/text.h"
#include "core/type_schema.h"

namespace velmora {
namespace {

// ---- code points ---------------------------------------------------------------

bool decode_utf8(std::string_view s, std::u32string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      n = 1, cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (int k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    out.push_back(cp);
    i += n;
  }
  return true;
}

std::string encode_utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) velmora::append_utf8(out, c);
  return out;
}

// ---- the reference matcher ---------------------------------------------------------

using Text = std::u32string;

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

Text trim(Text t) {
  std::size_t a = 0, b = t.size();
  while (a < b && white_space(t[a])) ++a;
  while (b > a && white_space(t[b - 1])) --b;
  return t.substr(a, b - a);
}

bool starts(const Text& t, const Text& p) { return t.size() >= p.size() && t.compare(0, p.size(), p) == 0; }
bool ends(const Text& t, const Text& p) {
  return t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
}
bool has(const Text& t, const Text& p) { return t.find(p) != Text::npos; }
Text strip(const Text& t, std::size_t k) { return t.substr(k, t.size() - 2 * k); }

bool is_variable_named(const Type& ty, const Text& name) {
  return ty.is_variable() && ty.name() == encode_utf8(name);
}

bool reference(const Text& text, const Type& ty, Captures& captures) {
  const Text p = trim(text);
  if (p == U"$*$") return true;
  // The lone "$" (first and last character the same) is left to case 6.
  if (p.size() >= 2 && starts(p, U"$") && ends(p, U"$") && !has(p, U"->") && !has(p, U":") && !has(p, U"(")) {
    const Text inner = strip(p, 1);
    return inner == U"*" || is_variable_named(ty, inner);
  }
  if (starts(p, U"$(") && ends(p, U")$")) {
    const Text inner = strip(p, 2);
    const std::size_t colon = inner.find(U':');
    if (colon == Text::npos) return false;
    const Text name = trim(inner.substr(0, colon));
    const Text sub = trim(inner.substr(colon + 1));
    if (!reference(U"$" + sub + U"$", ty, captures)) return false;
    captures.insert_or_assign(encode_utf8(name), ty);
    return true;
  }
  if (has(p, U"->")) {
    Text q = p;
    if (q.size() >= 2 && starts(q, U"$") && ends(q, U"$")) q = strip(q, 1);
    if (q.size() >= 2 && starts(q, U"(") && ends(q, U")")) q = strip(q, 1);
    std::ptrdiff_t depth = 0;
    std::size_t arrow = Text::npos;
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (q[i] == U'(') ++depth;
      if (q[i] == U')') --depth;
      if (q[i] == U'-' && i + 1 < q.size() && q[i + 1] == U'>' && depth == 0) {
        arrow = i;
        break;
      }
    }
    if (arrow == Text::npos) return false;
    const Text left = trim(q.substr(0, arrow));
    const Text right = trim(q.substr(arrow + 2));
    if (!ty.is_application()) return false;
    return reference(U"$" + left + U"$", ty.left(), captures) &&
           reference(U"$" + right + U"$", ty.right(), captures);
  }
  return is_variable_named(ty, p);
}

// ---- the target -----------------------------------------------------------------------

std::map<std::string, std::string> shown(const Captures& c) {
  std::map<std::string, std::string> out;
  for (const auto& [name, ty] : c) out[name] = display(ty);
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<Type> fixed_types() {
  const Type a = Type::make_variable("A"), b = Type::make_variable("B"), c = Type::make_variable("C");
  const Type ab = Type::make_application(a, b);
  return {a,
          b,
          Type::make_variable(""),
          Type::make_variable("$"),
          Type::make_variable("*"),
          ab,
          Type::make_application(ab, c),
          Type::make_application(a, Type::make_application(b, c)),
          Type::make_application(ab, Type::make_application(c, a))};
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  static const std::vector<Type> kFixed = fixed_types();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view schema = input.substr(0, nul);
  std::vector<Type> types = kFixed;
  if (nul != std::string_view::npos) {
    const Type named = Type::make_variable(std::string(input.substr(nul + 1)));
    types.push_back(named);
    types.push_back(Type::make_application(named, named));
    types.push_back(Type::make_application(kFixed[0], Type::make_application(named, kFixed[1])));
  }

  std::u32string text;
  const bool valid = decode_utf8(schema, text);
  for (const Type& ty : types) {
    Captures scanned, indexed;
    const bool r1 = matches_recursive(schema, ty, scanned);
    const bool r2 = detail::matches_with_scan_budget(schema, ty, indexed, 0);
    check(r1 == r2);
    check(shown(scanned) == shown(indexed));
    check(TypeSchema{std::string(schema)}.matches_type(ty) == r1);
    if (valid && schema.size() <= 4096) {
      Captures expected;
      check(reference(text, ty, expected) == r1);
      check(shown(expected) == shown(scanned));
    }
  }
  return 0;
}

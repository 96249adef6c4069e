// Node, edge and path patterns: the values, their property maps, the test of
// a node against a node pattern, and the three Python classes.
#include "patterns.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <random>

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/dict_walk.h"
#include "binding/members.h"
#include "core/notation.h"
#include "term.h"
#include "types.h"

namespace velmora {
namespace {

// ---------------------------------------------------------------------------
// Hashing keys of property maps.

std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A fresh random 128-bit key per call: a process-wide random base, drawn
// once from the system's entropy source, stirred with a running counter.
struct HashKey {
  std::uint64_t k0, k1;
};

HashKey fresh_hash_key() {
  static const std::uint64_t base = [] {
    std::random_device rd;
    return (std::uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t n = counter.fetch_add(2, std::memory_order_relaxed);
  return {splitmix64(base + n), splitmix64(base + n + 1)};
}

// ---------------------------------------------------------------------------
// The debug form of an optional text: None, or Some("...") with escapes.

// Grapheme_Extend: the nonspacing and enclosing marks and the few other
// characters that extend a grapheme cluster (Unicode 15.1), as sorted
// inclusive ranges.
constexpr std::pair<char32_t, char32_t> kGraphemeExtend[] = {
    {0x300, 0x36F}, {0x483, 0x489}, {0x591, 0x5BD}, {0x5BF, 0x5BF}, {0x5C1, 0x5C2}, {0x5C4, 0x5C5},
    {0x5C7, 0x5C7}, {0x610, 0x61A}, {0x64B, 0x65F}, {0x670, 0x670}, {0x6D6, 0x6DC}, {0x6DF, 0x6E4},
    {0x6E7, 0x6E8}, {0x6EA, 0x6ED}, {0x711, 0x711}, {0x730, 0x74A}, {0x7A6, 0x7B0}, {0x7EB, 0x7F3},
    {0x7FD, 0x7FD}, {0x816, 0x819}, {0x81B, 0x823}, {0x825, 0x827}, {0x829, 0x82D}, {0x859, 0x85B},
    {0x898, 0x89F}, {0x8CA, 0x8E1}, {0x8E3, 0x902}, {0x93A, 0x93A}, {0x93C, 0x93C}, {0x941, 0x948},
    {0x94D, 0x94D}, {0x951, 0x957}, {0x962, 0x963}, {0x981, 0x981}, {0x9BC, 0x9BC}, {0x9BE, 0x9BE},
    {0x9C1, 0x9C4}, {0x9CD, 0x9CD}, {0x9D7, 0x9D7}, {0x9E2, 0x9E3}, {0x9FE, 0x9FE}, {0xA01, 0xA02},
    {0xA3C, 0xA3C}, {0xA41, 0xA42}, {0xA47, 0xA48}, {0xA4B, 0xA4D}, {0xA51, 0xA51}, {0xA70, 0xA71},
    {0xA75, 0xA75}, {0xA81, 0xA82}, {0xABC, 0xABC}, {0xAC1, 0xAC5}, {0xAC7, 0xAC8}, {0xACD, 0xACD},
    {0xAE2, 0xAE3}, {0xAFA, 0xAFF}, {0xB01, 0xB01}, {0xB3C, 0xB3C}, {0xB3E, 0xB3F}, {0xB41, 0xB44},
    {0xB4D, 0xB4D}, {0xB55, 0xB57}, {0xB62, 0xB63}, {0xB82, 0xB82}, {0xBBE, 0xBBE}, {0xBC0, 0xBC0},
    {0xBCD, 0xBCD}, {0xBD7, 0xBD7}, {0xC00, 0xC00}, {0xC04, 0xC04}, {0xC3C, 0xC3C}, {0xC3E, 0xC40},
    {0xC46, 0xC48}, {0xC4A, 0xC4D}, {0xC55, 0xC56}, {0xC62, 0xC63}, {0xC81, 0xC81}, {0xCBC, 0xCBC},
    {0xCBF, 0xCBF}, {0xCC2, 0xCC2}, {0xCC6, 0xCC6}, {0xCCC, 0xCCD}, {0xCD5, 0xCD6}, {0xCE2, 0xCE3},
    {0xD00, 0xD01}, {0xD3B, 0xD3C}, {0xD3E, 0xD3E}, {0xD41, 0xD44}, {0xD4D, 0xD4D}, {0xD57, 0xD57},
    {0xD62, 0xD63}, {0xD81, 0xD81}, {0xDCA, 0xDCA}, {0xDCF, 0xDCF}, {0xDD2, 0xDD4}, {0xDD6, 0xDD6},
    {0xDDF, 0xDDF}, {0xE31, 0xE31}, {0xE34, 0xE3A}, {0xE47, 0xE4E}, {0xEB1, 0xEB1}, {0xEB4, 0xEBC},
    {0xEC8, 0xECE}, {0xF18, 0xF19}, {0xF35, 0xF35}, {0xF37, 0xF37}, {0xF39, 0xF39}, {0xF71, 0xF7E},
    {0xF80, 0xF84}, {0xF86, 0xF87}, {0xF8D, 0xF97}, {0xF99, 0xFBC}, {0xFC6, 0xFC6}, {0x102D, 0x1030},
    {0x1032, 0x1037}, {0x1039, 0x103A}, {0x103D, 0x103E}, {0x1058, 0x1059}, {0x105E, 0x1060},
    {0x1071, 0x1074}, {0x1082, 0x1082}, {0x1085, 0x1086}, {0x108D, 0x108D}, {0x109D, 0x109D},
    {0x135D, 0x135F}, {0x1712, 0x1714}, {0x1732, 0x1733}, {0x1752, 0x1753}, {0x1772, 0x1773},
    {0x17B4, 0x17B5}, {0x17B7, 0x17BD}, {0x17C6, 0x17C6}, {0x17C9, 0x17D3}, {0x17DD, 0x17DD},
    {0x180B, 0x180D}, {0x180F, 0x180F}, {0x1885, 0x1886}, {0x18A9, 0x18A9}, {0x1920, 0x1922},
    {0x1927, 0x1928}, {0x1932, 0x1932}, {0x1939, 0x193B}, {0x1A17, 0x1A18}, {0x1A1B, 0x1A1B},
    {0x1A56, 0x1A56}, {0x1A58, 0x1A5E}, {0x1A60, 0x1A60}, {0x1A62, 0x1A62}, {0x1A65, 0x1A6C},
    {0x1A73, 0x1A7C}, {0x1A7F, 0x1A7F}, {0x1AB0, 0x1ACE}, {0x1B00, 0x1B03}, {0x1B34, 0x1B3A},
    {0x1B3C, 0x1B3C}, {0x1B42, 0x1B42}, {0x1B6B, 0x1B73}, {0x1B80, 0x1B81}, {0x1BA2, 0x1BA5},
    {0x1BA8, 0x1BA9}, {0x1BAB, 0x1BAD}, {0x1BE6, 0x1BE6}, {0x1BE8, 0x1BE9}, {0x1BED, 0x1BED},
    {0x1BEF, 0x1BF1}, {0x1C2C, 0x1C33}, {0x1C36, 0x1C37}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE0},
    {0x1CE2, 0x1CE8}, {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF8, 0x1CF9}, {0x1DC0, 0x1DFF},
    {0x200C, 0x200C}, {0x20D0, 0x20F0}, {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA66F, 0xA672}, {0xA674, 0xA67D}, {0xA69E, 0xA69F},
    {0xA6F0, 0xA6F1}, {0xA802, 0xA802}, {0xA806, 0xA806}, {0xA80B, 0xA80B}, {0xA825, 0xA826},
    {0xA82C, 0xA82C}, {0xA8C4, 0xA8C5}, {0xA8E0, 0xA8F1}, {0xA8FF, 0xA8FF}, {0xA926, 0xA92D},
    {0xA947, 0xA951}, {0xA980, 0xA982}, {0xA9B3, 0xA9B3}, {0xA9B6, 0xA9B9}, {0xA9BC, 0xA9BD},
    {0xA9E5, 0xA9E5}, {0xAA29, 0xAA2E}, {0xAA31, 0xAA32}, {0xAA35, 0xAA36}, {0xAA43, 0xAA43},
    {0xAA4C, 0xAA4C}, {0xAA7C, 0xAA7C}, {0xAAB0, 0xAAB0}, {0xAAB2, 0xAAB4}, {0xAAB7, 0xAAB8},
    {0xAABE, 0xAABF}, {0xAAC1, 0xAAC1}, {0xAAEC, 0xAAED}, {0xAAF6, 0xAAF6}, {0xABE5, 0xABE5},
    {0xABE8, 0xABE8}, {0xABED, 0xABED}, {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFF9E, 0xFF9F}, {0x101FD, 0x101FD}, {0x102E0, 0x102E0}, {0x10376, 0x1037A}, {0x10A01, 0x10A03},
    {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F}, {0x10A38, 0x10A3A}, {0x10A3F, 0x10A3F}, {0x10AE5, 0x10AE6},
    {0x10D24, 0x10D27}, {0x10EAB, 0x10EAC}, {0x10EFD, 0x10EFF}, {0x10F46, 0x10F50}, {0x10F82, 0x10F85},
    {0x11001, 0x11001}, {0x11038, 0x11046}, {0x11070, 0x11070}, {0x11073, 0x11074}, {0x1107F, 0x11081},
    {0x110B3, 0x110B6}, {0x110B9, 0x110BA}, {0x110C2, 0x110C2}, {0x11100, 0x11102}, {0x11127, 0x1112B},
    {0x1112D, 0x11134}, {0x11173, 0x11173}, {0x11180, 0x11181}, {0x111B6, 0x111BE}, {0x111C9, 0x111CC},
    {0x111CF, 0x111CF}, {0x1122F, 0x11231}, {0x11234, 0x11234}, {0x11236, 0x11237}, {0x1123E, 0x1123E},
    {0x11241, 0x11241}, {0x112DF, 0x112DF}, {0x112E3, 0x112EA}, {0x11300, 0x11301}, {0x1133B, 0x1133C},
    {0x1133E, 0x1133E}, {0x11340, 0x11340}, {0x11357, 0x11357}, {0x11366, 0x1136C}, {0x11370, 0x11374},
    {0x11438, 0x1143F}, {0x11442, 0x11444}, {0x11446, 0x11446}, {0x1145E, 0x1145E}, {0x114B0, 0x114B0},
    {0x114B3, 0x114B8}, {0x114BA, 0x114BA}, {0x114BD, 0x114BD}, {0x114BF, 0x114C0}, {0x114C2, 0x114C3},
    {0x115AF, 0x115AF}, {0x115B2, 0x115B5}, {0x115BC, 0x115BD}, {0x115BF, 0x115C0}, {0x115DC, 0x115DD},
    {0x11633, 0x1163A}, {0x1163D, 0x1163D}, {0x1163F, 0x11640}, {0x116AB, 0x116AB}, {0x116AD, 0x116AD},
    {0x116B0, 0x116B5}, {0x116B7, 0x116B7}, {0x1171D, 0x1171F}, {0x11722, 0x11725}, {0x11727, 0x1172B},
    {0x1182F, 0x11837}, {0x11839, 0x1183A}, {0x11930, 0x11930}, {0x1193B, 0x1193C}, {0x1193E, 0x1193E},
    {0x11943, 0x11943}, {0x119D4, 0x119D7}, {0x119DA, 0x119DB}, {0x119E0, 0x119E0}, {0x11A01, 0x11A0A},
    {0x11A33, 0x11A38}, {0x11A3B, 0x11A3E}, {0x11A47, 0x11A47}, {0x11A51, 0x11A56}, {0x11A59, 0x11A5B},
    {0x11A8A, 0x11A96}, {0x11A98, 0x11A99}, {0x11C30, 0x11C36}, {0x11C38, 0x11C3D}, {0x11C3F, 0x11C3F},
    {0x11C92, 0x11CA7}, {0x11CAA, 0x11CB0}, {0x11CB2, 0x11CB3}, {0x11CB5, 0x11CB6}, {0x11D31, 0x11D36},
    {0x11D3A, 0x11D3A}, {0x11D3C, 0x11D3D}, {0x11D3F, 0x11D45}, {0x11D47, 0x11D47}, {0x11D90, 0x11D91},
    {0x11D95, 0x11D95}, {0x11D97, 0x11D97}, {0x11EF3, 0x11EF4}, {0x11F00, 0x11F01}, {0x11F36, 0x11F3A},
    {0x11F40, 0x11F40}, {0x11F42, 0x11F42}, {0x13440, 0x13440}, {0x13447, 0x13455}, {0x16AF0, 0x16AF4},
    {0x16B30, 0x16B36}, {0x16F4F, 0x16F4F}, {0x16F8F, 0x16F92}, {0x16FE4, 0x16FE4}, {0x1BC9D, 0x1BC9E},
    {0x1CF00, 0x1CF2D}, {0x1CF30, 0x1CF46}, {0x1D165, 0x1D165}, {0x1D167, 0x1D169}, {0x1D16E, 0x1D172},
    {0x1D17B, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD}, {0x1D242, 0x1D244}, {0x1DA00, 0x1DA36},
    {0x1DA3B, 0x1DA6C}, {0x1DA75, 0x1DA75}, {0x1DA84, 0x1DA84}, {0x1DA9B, 0x1DA9F}, {0x1DAA1, 0x1DAAF},
    {0x1E000, 0x1E006}, {0x1E008, 0x1E018}, {0x1E01B, 0x1E021}, {0x1E023, 0x1E024}, {0x1E026, 0x1E02A},
    {0x1E08F, 0x1E08F}, {0x1E130, 0x1E136}, {0x1E2AE, 0x1E2AE}, {0x1E2EC, 0x1E2EF}, {0x1E4EC, 0x1E4EF},
    {0x1E8D0, 0x1E8D6}, {0x1E944, 0x1E94A}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool is_grapheme_extend(char32_t c) {
  if (c < 0x300) return false;
  auto it = std::upper_bound(std::begin(kGraphemeExtend), std::end(kGraphemeExtend), c,
                             [](char32_t v, const auto& r) { return v < r.first; });
  return it != std::begin(kGraphemeExtend) && c <= std::prev(it)->second;
}

// Non-printable: the interpreter's own notion (str.isprintable): the Unicode
// categories Other (Cc, Cf, Cs, Co, Cn) and Separator (Zs, Zl, Zp) except
// the ASCII space.
bool is_printable(char32_t c) { return Py_UNICODE_ISPRINTABLE(static_cast<Py_UCS4>(c)) != 0; }

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (n > 0) out += buf[--n];
  out += '}';
}

// Decodes one UTF-8 character at `s[i]`; returns its length, or 0 for a byte
// that starts no well-formed sequence. Texts from Python are always well formed.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || s.size() - i < len) return 0;
  char32_t v = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = v;
  return len;
}

std::string debug_form(const std::optional<std::string>& text) {
  if (!text) return "None";
  const std::string_view s = *text;
  std::string out = "Some(\"";
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    std::size_t n = decode_utf8(s, i, c);
    if (n == 0) {
      append_hex_escape(out, 0xFFFD);
      ++i;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (is_grapheme_extend(c) || !is_printable(c)) {
          append_hex_escape(out, c);
        } else {
          out.append(s.substr(i, n));
        }
    }
    i += n;
  }
  out += "\")";
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// PropertyMap

std::size_t PropertyMap::KeyedHash::operator()(const std::string& key) const noexcept {
  SipHasher13 h(k0, k1);
  h.write(key);
  return static_cast<std::size_t>(h.finish());
}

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
    if (!map.entries_) map.entries_ = new_entries(0);
    map.entries_->insert_or_assign(std::move(text), std::move(value));
  }
  return map;
}

PropertyMap PropertyMap::clone() const {
  PropertyMap copy;
  if (empty()) return copy;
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
  if (!is_absent(type)) p.type_obj = python_to_type(type);
  p.type_schema = to_schema_or_none(type_schema);
  if (properties != nullptr) p.properties = PropertyMap::from_dict(properties);
  return p;
}

NodePattern NodePattern::clone() const {
  Attach attach;
  return NodePattern{variable, type_obj, type_schema, properties.clone()};
}

namespace {

// Python's `actual == expected` through the interpreter, made true or false.
// `actual` is borrowed from the node's dict: it is held for the call, which
// may run Python code that changes the dict.
[[gnu::noinline]] bool python_equal(PyObject* actual, PyObject* expected) {
  Ref held = Ref::borrow(actual);
  Ref eq = checked(PyObject_RichCompare(held.get(), expected, Py_EQ));
  return checked_status(PyObject_IsTrue(eq.get())) != 0;
}

// Python's `actual == expected`, made true or false. Two exact ints or two
// exact strs are compared here: their == runs no Python code and cannot
// fail, so the answer is the interpreter's without the call.
bool values_equal(PyObject* actual, PyObject* expected) {
  if (Py_TYPE(actual) == Py_TYPE(expected)) {
    if (PyUnicode_CheckExact(actual)) {
      return actual == expected || PyUnicode_Compare(actual, expected) == 0;
    }
    if (PyLong_CheckExact(actual)) {
      if (actual == expected) return true;
      auto* a = reinterpret_cast<PyLongObject*>(actual);
      auto* e = reinterpret_cast<PyLongObject*>(expected);
      if (PyUnstable_Long_IsCompact(a) && PyUnstable_Long_IsCompact(e)) {
        return PyUnstable_Long_CompactValue(a) == PyUnstable_Long_CompactValue(e);
      }
    }
  }
  return python_equal(actual, expected);
}

}  // namespace

bool NodePattern::matches(const Node& node) const { return Test(*this)(node.type, node.properties.get()); }

NodePattern::Test::Test(const NodePattern& pattern)
    : p_(pattern), accepts_all_(!pattern.type_obj && !pattern.type_schema && pattern.properties.empty()) {
  if (pattern.type_schema) schema_.emplace(*pattern.type_schema);
  properties_.reserve(pattern.properties.size());
  pattern.properties.for_each(
      [&](const std::string& key, PyObject* value) { properties_.emplace_back(make_str(key), value); });
}

bool NodePattern::Test::operator()(const Type& type, PyObject* node_dict) const {
  if (p_.type_obj && !type_eq(*p_.type_obj, type)) return false;
  if (schema_ && !schema_->matches(type)) return false;
  for (const auto& [name, expected] : properties_) {
    // The node's own dict entries; a subclass's methods are not consulted.
    // The dict is read afresh for every key: the comparisons run Python code.
    // The caller keeps the dict alive, the pattern the expected value.
    PyObject* actual = PyDict_GetItemWithError(node_dict, name.get());  // borrowed
    if (actual == nullptr) {
      if (PyErr_Occurred()) discard_ordinary_error();
      return false;
    }
    if (!values_equal(actual, expected)) return false;
  }
  return true;
}

EdgePattern EdgePattern::make(std::optional<std::string> variable, PyObject* term, PyObject* term_type_schema,
                              PyObject* properties, std::string direction) {
  Attach attach;
  EdgePattern p{std::move(variable), std::nullopt, std::nullopt, PropertyMap(), std::move(direction)};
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
  Attach attach;
  PathPattern copy;
  copy.nodes.reserve(nodes.size());
  for (const auto& n : nodes) copy.nodes.push_back(n.clone());
  copy.edges.reserve(edges.size());
  for (const auto& e : edges) copy.edges.push_back(e.clone());
  return copy;
}

PathPattern PathPattern::parse(std::string text) {
  class Builder final : public NotationSink {
   public:
    void reserve(std::size_t nodes, std::size_t edges) override {
      path.nodes.reserve(nodes);
      path.edges.reserve(edges);
    }
    // Each pattern is made in place with its members' own defaults, then
    // filled; the views become its only copies of the texts.
    void node(const InnerText& inner) override {
      NodePattern& n = path.nodes.emplace_back(std::nullopt);
      if (!inner.variable.empty()) n.variable.emplace(inner.variable);
      if (!inner.label.empty()) inner.schema_into(n.type_schema.emplace().pattern);
    }
    void edge(const InnerText& inner, std::string_view direction) override {
      EdgePattern& e = path.edges.emplace_back(std::nullopt);
      if (!inner.variable.empty()) e.variable.emplace(inner.variable);
      if (!inner.label.empty()) inner.schema_into(e.term_type_schema.emplace().pattern);
      if (direction != "forward") e.direction.assign(direction);  // the default of a new pattern
    }
    PathPattern path;
  };
  Builder builder;
  if (auto err = parse_notation(text, builder)) raise(*err);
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
    PyObject* properties = arg("properties", to_opt_dict, a[3]);
    return wrap_new(cls, NodePattern::make(std::move(variable), a[1], a[2], properties)).release();
  });
}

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
    std::string direction = a[4] == nullptr ? std::string("forward") : arg("direction", to_text, a[4]);
    return wrap_new(cls, EdgePattern::make(std::move(variable), a[1], a[2], properties, std::move(direction)))
        .release();
  });
}

std::string edge_pattern_repr(const EdgePattern& p) {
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
    if (is_absent(a[0])) return wrap_new(cls, PathPattern{}).release();
    std::string text = arg("pattern", to_text, a[0]);
    return wrap_new(cls, PathPattern::parse(std::move(text))).release();
  });
}

// A new list of new pattern objects, each holding its own copy.
template <class P>
Ref patterns_to_list(const std::vector<P>& patterns) {
  Ref list = expect(PyList_New(static_cast<Py_ssize_t>(patterns.size())));
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), new_instance(patterns[i].clone()).release());
  }
  return list;
}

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
    auto hold = hold_exclusive<PathPattern>(self);
    P copy = arg("pattern", [&] { return cast_held<P>(a[0])->clone(); });
    PathPattern& path = as_instance<PathPattern>(self)->value;
    (path.*List).push_back(std::move(copy));
    return new_instance(path.clone()).release();
  });
}

PyObject* path_pattern_add_node(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pattern_add<NodePattern, &PathPattern::nodes>(self, args, nargs, kwnames, calls::kPathPatternAddNode);
}

PyObject* path_pattern_add_edge(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return path_pattern_add<EdgePattern, &PathPattern::edges>(self, args, nargs, kwnames, calls::kPathPatternAddEdge);
}

PyObject* path_pattern_parse(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(calls::kPathPatternParse, args, nargs, kwnames);
    std::string text = arg("pattern", to_text, a[0]);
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

const ClassDesc kNodePatternClass{ClassId::NodePattern,  "NodePattern",         kNodePatternDoc,
                                  sizeof(NodePatternObject), dealloc<NodePattern>, node_pattern_slots,
                                  nullptr,                 node_pattern_getsets};
const ClassDesc kEdgePatternClass{ClassId::EdgePattern,  "EdgePattern",         kEdgePatternDoc,
                                  sizeof(EdgePatternObject), dealloc<EdgePattern>, edge_pattern_slots,
                                  nullptr,                 edge_pattern_getsets};
const ClassDesc kPathPatternClass{ClassId::PathPattern,  "PathPattern",         kPathPatternDoc,
                                  sizeof(PathPatternObject), dealloc<PathPattern>, path_pattern_slots,
                                  path_pattern_methods,    path_pattern_getsets};

}  // namespace velmora

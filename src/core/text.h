// Text handling on UTF-8: decoding and encoding one character, the Unicode White_Space
// set and trimming by it, and the debug form of an optional text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// ---- Decoding ----------------------------------------------------------------

// One character read from a UTF-8 text: its code point and its length in
// bytes. The length is 0 when the byte read starts no well-formed sequence
// (a stray continuation byte, an overlong form, a surrogate, a value beyond
// U+10FFFF, a sequence cut short by the end of the text); what such a byte
// stands for is the caller's choice. Texts that come from Python are always
// well formed; texts from the fuzzers are arbitrary bytes.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};

// The character that starts at `s[i]`; `i` must be below `s.size()`.
Utf8Char decode_utf8(std::string_view s, std::size_t i);

// Appends the UTF-8 encoding of the code point `c`, which must be a Unicode
// scalar value.
void append_utf8(std::string& out, char32_t c);

// ---- White_Space ---------------------------------------------------------------

// The Unicode White_Space property: U+0009..U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// The length in bytes of the White_Space character that begins or ends `s`,
// or 0. Bytes that are not well-formed UTF-8 are never White_Space.
std::size_t leading_white_space(std::string_view s);
std::size_t trailing_white_space(std::string_view s);

// Whether a byte can be part of a White_Space character: every such
// character is a space or below, or non-ASCII.
inline bool may_be_white_space(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= ' ' || b >= 0x80;
}

namespace detail {
std::string_view trim_white_space_ends(std::string_view s);
}  // namespace detail

// `s` without its leading and trailing White_Space characters. Most texts
// have nothing to trim, which one test of each end tells here, inline.
inline std::string_view trim_white_space(std::string_view s) {
  if (s.empty() || (!may_be_white_space(s.front()) && !may_be_white_space(s.back()))) return s;
  return detail::trim_white_space_ends(s);
}

// ---- Debug form ------------------------------------------------------------------

// Printable as the interpreter's str.isprintable defines it (Unicode 15.1):
// everything but the categories Other (Cc, Cf, Cs, Co, Cn) and Separator
// (Zs, Zl, Zp), the ASCII space excepted.
bool is_printable(char32_t c);

// The Unicode Grapheme_Extend property (Unicode 15.1): the nonspacing and
// enclosing marks and the few other characters that extend a grapheme cluster.
bool is_grapheme_extend(char32_t c);

// Appends `\u{h}`, h the code point in lowercase hexadecimal without leading
// zeros.
void append_hex_escape(std::string& out, char32_t c);

// "None" when absent; otherwise Some("...") with the text inside the quotes:
// a double quote, a backslash, a line feed, a carriage return, a tab and a
// NUL written \", \\, \n, \r, \t and \0; every other character that is not
// printable or that extends a grapheme written as a hexadecimal escape; the
// rest as it is. A byte that is not well-formed UTF-8 is written as the
// escape of U+FFFD.
std::string debug_form(const std::optional<std::string>& text);

}  // namespace velmora

// A reference parser of the pattern notation, for tests and fuzzing only.
//
// It follows the rules literally: it decodes one character at a time and
// copies every character into a node or an edge buffer as the rules say, makes
// a token list, and only then reads the tokens. It is slow and simple on
// purpose; the parser in src/core/notation.cpp must give exactly what this one
// gives, error texts included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/notation.h"

namespace velmora::reference {
namespace detail {

// The parser's reasons, each written once.
constexpr const char kEmpty[] = "Pattern cannot be empty";
constexpr const char kUnmatchedParens[] = "Unmatched parentheses in pattern";
constexpr const char kUnmatchedBrackets[] = "Unmatched brackets in pattern";
constexpr const char kEndsWithEdge[] = "Pattern cannot end with an edge";
constexpr const char kBothArrows[] = "Cannot have both <- and -> in same edge";
constexpr const char kNoBrackets[] = "Edge pattern must contain brackets";
constexpr const char kMismatchedBrackets[] = "Brackets are mismatched";
constexpr const char kNoNode[] = "Pattern must contain at least one node";
constexpr const char kTooManyEdges[] = "Invalid pattern: too many edges for the number of nodes";

constexpr char32_t kInvalid = 0xFFFFFFFF;  // a byte that starts no valid UTF-8 sequence

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the character at `s[i]` into `cp` and returns its length in bytes.
// A byte that does not start a well-formed sequence (stray continuation,
// overlong form, surrogate, beyond U+10FFFF, truncated) is one character of
// its own with the value kInvalid.
inline std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t v = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    v = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    v = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    v = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    cp = kInvalid;
    return 1;
  }
  if (s.size() - i < len) {
    cp = kInvalid;
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : !is_continuation(b)) {
      cp = kInvalid;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  cp = v;
  return len;
}

// The Unicode White_Space property.
inline bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the white-space character that ends `s`, or 0. Every
// non-ASCII white-space character is two or three bytes long and begins with
// a lead byte, so a match of its whole encoding at the end is a character of
// its own.
inline std::size_t trailing_white_space(std::string_view s) {
  if (s.empty()) return 0;
  const auto last = static_cast<unsigned char>(s.back());
  if (last < 0x80) return is_white_space(last) ? 1 : 0;
  for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
    if (s.size() < len) break;
    std::size_t start = s.size() - len;
    char32_t cp = 0;
    if (decode(s, start, cp) == len && is_white_space(cp)) return len;
  }
  return 0;
}

// Removes leading and trailing White_Space characters.
inline std::string_view trim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    std::size_t n = decode(s, i, cp);
    if (!is_white_space(cp)) break;
    i += n;
  }
  s.remove_prefix(i);
  while (std::size_t n = trailing_white_space(s)) s.remove_suffix(n);
  return s;
}

inline std::string unexpected_character(std::string_view c) {
  std::string reason;
  reason.reserve(c.size() + 48);
  reason.append("Unexpected character '").append(c).append("' outside of node or edge pattern");
  return reason;
}

inline bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

enum class TokenKind : std::uint8_t { Node = 0, Edge = 1 };

struct Token {
  std::string text;
  TokenKind kind;
};

// The variable and schema text of a node's or an edge's inner text.
struct Inner {
  std::optional<std::string> variable;
  std::optional<std::string> schema;
};

inline std::optional<std::string> non_empty(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

inline Inner read_inner(std::string_view inner) {
  Inner out;
  if (inner.empty()) return out;
  // Property literals in braces are skipped unread.
  if (std::size_t brace = inner.find('{'); brace != std::string_view::npos) {
    inner = trim(inner.substr(0, brace));
  }
  std::size_t colon = inner.find(':');
  if (colon == std::string_view::npos) {
    out.variable = non_empty(inner);
    return out;
  }
  out.variable = non_empty(trim(inner.substr(0, colon)));
  std::string_view label = trim(inner.substr(colon + 1));
  if (label.empty()) return out;
  if (contains(label, "$")) {
    out.schema = std::string(label);
  } else {
    std::string schema;
    schema.reserve(label.size() + 2);
    schema += '$';
    schema += label;
    schema += '$';
    out.schema = std::move(schema);
  }
  return out;
}

inline ParsedNode read_node(std::string_view token) {
  // The token always begins with "(" and ends with ")".
  Inner inner = read_inner(trim(token.substr(1, token.size() - 2)));
  return ParsedNode{std::move(inner.variable), std::move(inner.schema)};
}

// The direction is decided on the whole edge text, bracket contents included.
inline std::variant<std::string, VelmoraError> edge_direction(std::string_view t) {
  if (!t.empty() && t.front() == '<') {
    if (contains(t, "->")) return VelmoraError::invalid_pattern(t, kBothArrows);
    if (contains(t, "-")) return std::string("backward");
  }
  if (contains(t, "->")) return std::string("forward");
  if (!t.empty() && t.back() == '>') return std::string("forward");
  return std::string("any");
}

inline std::variant<ParsedEdge, VelmoraError> read_edge(std::string_view t) {
  auto direction = edge_direction(t);
  if (auto* err = std::get_if<VelmoraError>(&direction)) return std::move(*err);
  std::size_t open = t.find('[');
  if (open == std::string_view::npos) return VelmoraError::invalid_pattern(t, kNoBrackets);
  std::size_t close = t.rfind(']');
  if (close == std::string_view::npos || close < open) return VelmoraError::invalid_pattern(t, kMismatchedBrackets);
  Inner inner = read_inner(trim(t.substr(open + 1, close - open - 1)));
  return ParsedEdge{std::move(inner.variable), std::move(inner.schema), std::move(std::get<std::string>(direction))};
}

// The scan state. The depth counters are 64-bit: they can never run past
// the length of the text, so no input can overflow them.
class Scanner {
 public:
  explicit Scanner(std::string_view p) : p_(p) {}

  // Visits every character once; fails at the first unexpected one.
  std::optional<VelmoraError> scan() {
    std::size_t i = 0;
    while (i < p_.size()) {
      char32_t c = 0;
      std::size_t n = decode(p_, i, c);
      std::string_view bytes = p_.substr(i, n);
      i += n;
      if (!visit(c, bytes)) {
        return VelmoraError::invalid_pattern(p_, unexpected_character(bytes));
      }
    }
    return std::nullopt;
  }

  std::optional<VelmoraError> end_checks() const {
    if (paren_depth_ != 0) return VelmoraError::invalid_pattern(p_, kUnmatchedParens);
    if (bracket_depth_ != 0) return VelmoraError::invalid_pattern(p_, kUnmatchedBrackets);
    if (!edge_buf_.empty()) return VelmoraError::invalid_pattern(p_, kEndsWithEdge);
    return std::nullopt;
  }

  const std::vector<Token>& tokens() const { return tokens_; }

 private:
  // One character; false when it is not allowed where it stands.
  bool visit(char32_t c, std::string_view bytes) {
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
      case ' ':
        if (paren_depth_ > 0) {
          node_buf_ += bytes;
        } else if (bracket_depth_ > 0) {
          edge_buf_ += bytes;
        }
        return true;
      case '(':
        if (paren_depth_ == 0 && bracket_depth_ == 0) {
          end_edge();
          node_buf_.clear();  // whatever it held is discarded
          node_buf_ += '(';
          paren_depth_ = 1;
        } else {
          ++paren_depth_;
          node_buf_ += '(';
        }
        return true;
      case ')':
        node_buf_ += ')';
        --paren_depth_;
        if (paren_depth_ == 0 && bracket_depth_ == 0) {
          tokens_.push_back(Token{std::move(node_buf_), TokenKind::Node});
          node_buf_.clear();
        }
        return true;
      case '-':
      case '<':
      case '>':
        (paren_depth_ != 0 ? node_buf_ : edge_buf_) += bytes;
        return true;
      case '[':
        if (paren_depth_ == 0) {
          ++bracket_depth_;
          edge_buf_ += '[';
        } else {
          node_buf_ += '[';
        }
        return true;
      case ']':
        if (paren_depth_ == 0) {
          edge_buf_ += ']';
          --bracket_depth_;
        } else {
          node_buf_ += ']';
        }
        return true;
      default:
        if (paren_depth_ > 0) {
          node_buf_ += bytes;
        } else if (bracket_depth_ > 0) {
          edge_buf_ += bytes;
        } else {
          return false;
        }
        return true;
    }
  }

  void end_edge() {
    if (edge_buf_.empty()) return;
    tokens_.push_back(Token{std::string(trim(edge_buf_)), TokenKind::Edge});
    edge_buf_.clear();
  }

  std::string_view p_;
  std::int64_t paren_depth_ = 0;
  std::int64_t bracket_depth_ = 0;
  std::string node_buf_;
  std::string edge_buf_;
  std::vector<Token> tokens_;
};

}  // namespace detail

inline std::variant<ParsedPath, VelmoraError> parse_notation(std::string_view text) {
  using namespace detail;
  std::string_view p = trim(text);
  if (p.empty()) return VelmoraError::invalid_pattern("", kEmpty);

  Scanner scanner(p);
  if (auto err = scanner.scan()) return std::move(*err);
  if (auto err = scanner.end_checks()) return std::move(*err);

  ParsedPath path;
  for (const Token& token : scanner.tokens()) {
    if (token.kind == TokenKind::Node) {
      path.nodes.push_back(read_node(token.text));
    } else {
      auto edge = read_edge(token.text);
      if (auto* err = std::get_if<VelmoraError>(&edge)) return std::move(*err);
      path.edges.push_back(std::move(std::get<ParsedEdge>(edge)));
    }
  }

  if (path.nodes.empty()) return VelmoraError::invalid_pattern(p, kNoNode);
  if (path.edges.size() >= path.nodes.size()) return VelmoraError::invalid_pattern(p, kTooManyEdges);
  return path;
}

}  // namespace velmora::reference

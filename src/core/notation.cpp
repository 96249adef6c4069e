// The pattern notation parser.
//
// Two passes over the bytes of the trimmed text, by the same scan: the first
// finds the failures of the scan and of the end checks and counts the node
// and edge texts, so that a failing text gets nothing built and the receiver
// can make room for all descriptions at once; the second hands each node
// text (in parentheses) and edge text (between them) to its reader, and the
// description to the sink, as soon as it has seen the text's end.
//
// The scan works on bytes, not decoded characters: every character that
// steers it is ASCII, and no byte of a multi-byte UTF-8 character is ASCII,
// so each such byte goes where its whole character would go. Only the
// unexpected-character failure decodes, to show the whole character.
//
// Texts are not copied out while scanning. A node's text is always one slice
// of the pattern, from a "(" met outside both nesting kinds to its matching
// ")": inside parentheses every character belongs to the node, and the
// bracket depth cannot change there. An edge's text is a slice too unless
// the scan leaves a character out from its middle (a blank outside brackets,
// a parenthesised group inside them); from the first such gap on, that edge's
// text is copied into a store of its own.
#include "core/notation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/interrupt.h"
#include "core/text.h"

namespace velmora {
namespace {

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

// Texts are trimmed by the White_Space set of core/text.h. The whole
// pattern, which may be long, is trimmed a step per character removed.
std::string_view trim(std::string_view s) { return trim_white_space(s); }

std::string_view trim(std::string_view s, InterruptPoll& poll) {
  while (std::size_t n = leading_white_space(s)) {
    poll.step();
    s.remove_prefix(n);
  }
  while (std::size_t n = trailing_white_space(s)) {
    poll.step();
    s.remove_suffix(n);
  }
  return s;
}

std::string unexpected_character(std::string_view c) {
  std::string reason;
  reason.reserve(c.size() + 48);
  reason.append("Unexpected character '").append(c).append("' outside of node or edge pattern");
  return reason;
}

// ---------------------------------------------------------------------------
// Readers

// Reads a trimmed inner text in one pass up to its first "{" (property
// literals are skipped unread): the first ":" splits the variable from the
// label, and a "$" after it makes the label the schema text as written.
InnerText read_inner(std::string_view inner) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t end = inner.size();
  std::size_t colon = npos;
  bool dollar = false;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '{') {
      end = i;
      break;
    }
    dollar |= c == '$' && colon != npos;
    colon = c == ':' && colon == npos ? i : colon;
  }
  std::string_view kept = inner;
  if (end != inner.size()) kept = trim(inner.substr(0, end));
  InnerText out;
  if (colon == npos) {
    out.variable = kept;
    return out;
  }
  // Trimming removed no ":", so the colon stands inside the kept text.
  colon -= static_cast<std::size_t>(kept.data() - inner.data());
  out.variable = trim(kept.substr(0, colon));
  out.label = trim(kept.substr(colon + 1));
  out.label_has_dollar = dollar;
  return out;
}

// Reads the edge text `t` into `inner` and `direction`, or gives the reason
// it cannot. The direction is decided on the whole text, bracket contents
// included, before the brackets are looked at.
const char* read_edge(std::string_view t, InnerText& inner, const char*& direction) {
  bool dash = false;
  bool arrow = false;  // "->"
  bool after_dash = false;
  for (const char c : t) {
    arrow |= after_dash && c == '>';
    after_dash = c == '-';
    dash |= after_dash;
  }
  direction = nullptr;
  if (!t.empty() && t.front() == '<') {
    if (arrow) return kBothArrows;
    if (dash) direction = "backward";
  }
  if (direction == nullptr) direction = arrow || (!t.empty() && t.back() == '>') ? "forward" : "any";
  const std::size_t open = t.find('[');
  if (open == std::string_view::npos) return kNoBrackets;
  const std::size_t close = t.rfind(']');
  if (close == std::string_view::npos || close < open) return kMismatchedBrackets;
  inner = read_inner(trim(t.substr(open + 1, close - open - 1)));
  return nullptr;
}

// ---------------------------------------------------------------------------
// The scan

// What a byte is to the scan. Every byte of a multi-byte character is Other.
enum class ByteClass : std::uint8_t { Other, Blank, Open, Close, Arrow, OpenBracket, CloseBracket };

constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> t{};
  t['\t'] = t['\n'] = t['\r'] = t[' '] = ByteClass::Blank;
  t['('] = ByteClass::Open;
  t[')'] = ByteClass::Close;
  t['-'] = t['<'] = t['>'] = ByteClass::Arrow;
  t['['] = ByteClass::OpenBracket;
  t[']'] = ByteClass::CloseBracket;
  return t;
}();

// "(" is 0x28 and ")" 0x29.
bool is_paren(unsigned char c) { return (c | 1) == ')'; }

// Bytes scanned between two counts of interrupt steps.
constexpr std::size_t kBlock = 4096;

// The parentheses and brackets: the bytes that end a run of edge text
// inside brackets.
constexpr std::array<bool, 256> kNesting = [] {
  std::array<bool, 256> t{};
  t['('] = t[')'] = t['['] = t[']'] = true;
  return t;
}();

// The scan, made in two passes of the same code over the text. The first,
// check(), reads no text: it stops at the first unexpected character, makes
// the end checks and counts the node and edge texts. Only a text that passes
// it gets the second, read(), which hands each node or edge text to its
// reader, and the result to the sink, as soon as the scan has seen its end;
// what can still fail then is an edge text that cannot be read, and no text
// after it is read. So the failures keep their order, and a text that fails
// the scan or the end checks has nothing built for it. The depth counters
// are 64-bit: they can never run past the length of the text, so no input
// can overflow them.
class Scanner {
 public:
  Scanner(std::string_view p, InterruptPoll& poll) : p_(p), poll_(poll) {}

  // The first pass: the first failure of the scan or of the end checks.
  std::optional<VelmoraError> check() {
    if (auto err = scan<false>(nullptr)) return err;
    if (paren_depth_ != 0) return VelmoraError::invalid_pattern(p_, kUnmatchedParens);
    if (bracket_depth_ != 0) return VelmoraError::invalid_pattern(p_, kUnmatchedBrackets);
    if (edge_pending_) return VelmoraError::invalid_pattern(p_, kEndsWithEdge);
    return std::nullopt;
  }

  // The numbers of node and edge texts, known after check().
  std::size_t nodes() const { return nodes_; }
  std::size_t edges() const { return edges_; }

  // The second pass, after a check() that passed: the first edge text that
  // could not be read, if any.
  std::optional<VelmoraError> read(NotationSink& sink) {
    scan<true>(&sink);
    return std::move(edge_error_);
  }

 private:
  // Visits every byte once. The state lives in locals while scanning, and
  // the steps are counted a block of bytes at a time.
  template <bool kRead>
  std::optional<VelmoraError> scan(NotationSink* sink) {
    const char* const s = p_.data();
    const std::size_t n = p_.size();
    std::int64_t paren = 0;
    std::int64_t bracket = 0;
    std::size_t nodes = 0;
    std::size_t edges = 0;
    std::size_t node_begin = 0;  // the "(" that began the current node
    // The pending edge text: s[edge_begin, edge_end), or, once `stored`,
    // all of store_. Empty when edge_begin == edge_end and not stored.
    // The first pass keeps no text and only notes that there is one.
    std::size_t edge_begin = 0;
    std::size_t edge_end = 0;
    bool stored = false;

    // Adds the `len` bytes at `i` to the pending edge text.
    auto keep = [&](std::size_t i, std::size_t len) {
      if constexpr (!kRead) {
        edge_end = 1;
      } else if (stored) {
        store_.append(s + i, len);
      } else if (edge_end == i) {
        edge_end = i + len;  // right after the text so far, or an empty text
      } else if (edge_begin == edge_end) {
        edge_begin = i;
        edge_end = i + len;
      } else {
        // Something between the parts was left out: the text goes on in the store.
        store_.assign(s + edge_begin, edge_end - edge_begin);
        store_.append(s + i, len);
        stored = true;
      }
    };
    // Ends the pending edge text, if any, and reads its trimmed text.
    auto end_edge = [&] {
      if (!stored && edge_begin == edge_end) return;
      ++edges;
      if constexpr (kRead) {
        if (!edge_error_) {
          read_edge_text(trim(stored ? std::string_view(store_) : p_.substr(edge_begin, edge_end - edge_begin)),
                         *sink);
        }
      }
      edge_begin = edge_end = 0;
      stored = false;
    };

    std::size_t i = 0;
    while (i < n) {
      const std::size_t block = i;
      const std::size_t stop = n - i > kBlock ? i + kBlock : n;
      while (i < stop) {
        if (paren > 0) {
          // Every character inside parentheses belongs to the node's text.
          while (i < stop && !is_paren(static_cast<unsigned char>(s[i]))) ++i;
          if (i == stop) break;
          if (s[i] == '(') {
            ++paren;
          } else if (--paren == 0 && bracket == 0) {
            // The node's text runs from node_begin to here, both parentheses
            // included: everything since its "(" went to it.
            ++nodes;
            if constexpr (kRead) {
              if (!edge_error_) sink->node(read_inner(trim(p_.substr(node_begin + 1, i - node_begin - 1))));
            }
          }
          ++i;
          continue;
        }
        // From here on paren <= 0.
        if (paren == 0 && bracket > 0) {
          // Inside brackets, everything up to the next parenthesis or bracket
          // is edge text.
          std::size_t j = i;
          while (j < stop && !kNesting[static_cast<unsigned char>(s[j])]) ++j;
          if (j != i) {
            keep(i, j - i);
            i = j;
            continue;
          }
        }
        bool kept = false;  // the byte goes to the edge text
        switch (kByteClass[static_cast<unsigned char>(s[i])]) {
          case ByteClass::Blank:
            kept = bracket > 0;
            break;
          case ByteClass::Other:
            if (bracket <= 0) {
              // The failure shows the whole character; a byte that is not
              // well-formed UTF-8 is shown as the one byte.
              const std::size_t len = std::max<std::size_t>(decode_utf8(p_, i).length, 1);
              return VelmoraError::invalid_pattern(p_, unexpected_character(p_.substr(i, len)));
            }
            kept = true;
            break;
          case ByteClass::Open:
            if (paren == 0 && bracket == 0) {
              end_edge();
              node_begin = i;
            }
            ++paren;
            break;
          case ByteClass::Close:
            --paren;  // below 0 now: no node ends here
            break;
          case ByteClass::Arrow:
            kept = paren == 0;
            break;
          case ByteClass::OpenBracket:
            if (paren == 0) {
              ++bracket;
              kept = true;
            }
            break;
          case ByteClass::CloseBracket:
            if (paren == 0) {
              --bracket;
              kept = true;
            }
            break;
        }
        if (kept) keep(i, 1);
        ++i;
      }
      poll_.steps(static_cast<std::uint32_t>(i - block));
    }
    paren_depth_ = paren;
    bracket_depth_ = bracket;
    edge_pending_ = stored || edge_begin != edge_end;
    nodes_ = nodes;
    edges_ = edges;
    return std::nullopt;
  }

  void read_edge_text(std::string_view t, NotationSink& sink) {
    InnerText inner;
    const char* direction = nullptr;
    if (const char* reason = read_edge(t, inner, direction)) {
      edge_error_ = VelmoraError::invalid_pattern(t, reason);
    } else {
      sink.edge(inner, direction);
    }
  }

  std::string_view p_;
  InterruptPoll& poll_;
  // The state after a pass.
  std::int64_t paren_depth_ = 0;
  std::int64_t bracket_depth_ = 0;
  bool edge_pending_ = false;
  std::size_t nodes_ = 0;
  std::size_t edges_ = 0;
  std::optional<VelmoraError> edge_error_;  // the first edge text that could not be read
  std::string store_;                       // the pending edge text once it has a gap
};

// Takes the descriptions of a parse that is bound to fail and drops them.
class Discard final : public NotationSink {
 public:
  void reserve(std::size_t, std::size_t) override {}
  void node(const InnerText&) override {}
  void edge(const InnerText&, std::string_view) override {}
};

// Collects the descriptions into a ParsedPath.
class Collector final : public PathSink<ParsedPath> {
 public:
  void node(const InnerText& inner) override {
    path.nodes.push_back(ParsedNode{inner.variable_text(), inner.schema_text()});
  }
  void edge(const InnerText& inner, std::string_view direction) override {
    path.edges.push_back(ParsedEdge{inner.variable_text(), inner.schema_text(), std::string(direction)});
  }
};

}  // namespace

void InnerText::schema_into(std::string& out) const {
  if (label_has_dollar) {
    out.assign(label);
    return;
  }
  out.clear();
  out.reserve(label.size() + 2);
  out += '$';
  out += label;
  out += '$';
}

std::optional<std::string> InnerText::variable_text() const {
  if (variable.empty()) return std::nullopt;
  return std::string(variable);
}

std::optional<std::string> InnerText::schema_text() const {
  if (label.empty()) return std::nullopt;
  std::string text;
  schema_into(text);
  return text;
}

std::optional<VelmoraError> parse_notation(std::string_view text, NotationSink& sink) {
  InterruptPoll poll;
  std::string_view p = trim(text, poll);
  if (p.empty()) return VelmoraError::invalid_pattern("", kEmpty);

  Scanner scanner(p, poll);
  if (auto err = scanner.check()) return err;
  const std::size_t nodes = scanner.nodes();
  const std::size_t edges = scanner.edges();
  // The counts are checked last: every edge text is read before, for an
  // edge text that cannot be read comes first.
  const bool counts_fail = nodes == 0 || edges >= nodes;
  Discard discard;
  NotationSink& target = counts_fail ? static_cast<NotationSink&>(discard) : sink;
  target.reserve(nodes, edges);
  if (auto err = scanner.read(target)) return err;
  if (nodes == 0) return VelmoraError::invalid_pattern(p, kNoNode);
  if (edges >= nodes) return VelmoraError::invalid_pattern(p, kTooManyEdges);
  return std::nullopt;
}

std::variant<ParsedPath, VelmoraError> parse_notation(std::string_view text) {
  Collector collector;
  if (auto err = parse_notation(text, collector)) return std::move(*err);
  return std::move(collector.path);
}

}  // namespace velmora

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/interrupt.h"
#include "core/notation.h"
#include "notation_reference.h"

namespace velmora {
namespace {

// "–" stands for an absent variable or schema.
std::string opt(const std::optional<std::string>& s) { return s ? *s : "–"; }

std::string dump_nodes(const ParsedPath& p) {
  std::string out;
  for (const auto& n : p.nodes) {
    if (!out.empty()) out += "; ";
    out += opt(n.variable) + " / " + opt(n.schema);
  }
  return out;
}

std::string dump_edges(const ParsedPath& p) {
  std::string out;
  for (const auto& e : p.edges) {
    if (!out.empty()) out += "; ";
    out += opt(e.variable) + " / " + opt(e.schema) + " / " + e.direction;
  }
  return out;
}

struct ParseCase {
  std::string text;
  std::string nodes;
  std::string edges;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.text; }

class NotationParses : public testing::TestWithParam<ParseCase> {};

TEST_P(NotationParses, GivesTheNodeAndEdgeDescriptions) {
  const ParseCase& c = GetParam();
  auto result = parse_notation(c.text);
  ASSERT_TRUE(std::holds_alternative<ParsedPath>(result)) << std::get<VelmoraError>(result).message();
  const auto& path = std::get<ParsedPath>(result);
  EXPECT_EQ(dump_nodes(path), c.nodes);
  EXPECT_EQ(dump_edges(path), c.edges);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotationParses,
    testing::Values(
        ParseCase{"(n:Person)-[e:knows]->(m)", "n / $Person$; m / –", "e / $knows$ / forward"},
        ParseCase{"()", "– / –", ""},
        ParseCase{"(:Person)", "– / $Person$", ""},
        ParseCase{"( n : Person )", "n / $Person$", ""},
        ParseCase{"(n:Person {name: 'Alice'})", "n / $Person$", ""},
        ParseCase{"({name: 'x'})", "– / –", ""},
        ParseCase{"(n:)", "n / –", ""},
        ParseCase{"(a:T:U)", "a / $T:U$", ""},
        ParseCase{"(n:A->B)", "n / $A->B$", ""},
        ParseCase{"(n:$(x:A)$)", "n / $(x:A)$", ""},
        ParseCase{"(n:$Person)", "n / $Person", ""},
        ParseCase{"()-[]-()", "– / –; – / –", "– / – / any"},
        ParseCase{"(a)<-[r]-(b)", "a / –; b / –", "r / – / backward"},
        ParseCase{"(a) - [r] -> (b)", "a / –; b / –", "r / – / forward"},
        ParseCase{"(a)[e]>(b)", "a / –; b / –", "e / – / forward"},
        ParseCase{"(a)<[e]>(b)", "a / –; b / –", "e / – / forward"},
        ParseCase{"(a)[e](b)", "a / –; b / –", "e / – / any"},
        ParseCase{"(a)-[e:A->B]-(b)", "a / –; b / –", "e / $A->B$ / forward"},
        ParseCase{"(a)-[ e : T ]->(b)", "a / –; b / –", "e / $T$ / forward"},
        ParseCase{"(a)-[:T]->(b)", "a / –; b / –", "– / $T$ / forward"},
        ParseCase{"(a)-[e:(A)]->(b)", "a / –; b / –", "e / – / forward"},
        ParseCase{"(a)-[e:knows {weight: 1}]->(b)", "a / –; b / –", "e / $knows$ / forward"},
        ParseCase{"(a)(b)", "a / –; b / –", ""},
        ParseCase{"-[e]->(a)(b)", "a / –; b / –", "e / – / forward"},
        ParseCase{"(a)-[e]->-[f]->(b)", "a / –; b / –", "e]->-[f / – / forward"},
        ParseCase{"(a)-[e]->(b)-[f]->(c)", "a / –; b / –; c / –", "e / – / forward; f / – / forward"},
        ParseCase{"())(", "– / –", ""},
        // Nested parentheses and brackets inside a node belong to its text.
        ParseCase{"(n:((A -> B) -> C))", "n / $((A -> B) -> C)$", ""},
        ParseCase{"(n:[x]<-y)", "n / $[x]<-y$", ""},
        // Non-ASCII text stands as written.
        ParseCase{"(ñ:Größe)-[é:λ]->(m)", "ñ / $Größe$; m / –", "é / $λ$ / forward"},
        // A blank in the middle of a variable stays.
        ParseCase{"(first name:T)", "first name / $T$", ""}));

// White space: tab, line feed and carriage return are blanks to the scan;
// every White_Space character is trimmed at the ends of the whole text and of
// each variable and label.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpace, NotationParses,
    testing::Values(ParseCase{"(a)\t\n\r(b)", "a / –; b / –", ""},
                    ParseCase{"(a)-\t[r]\n->\r(b)", "a / –; b / –", "r / – / forward"},
                    ParseCase{"(\ta\n:\rT\t)", "a / $T$", ""},
                    ParseCase{"(a)-[\te\n:\rT\t]->(b)", "a / –; b / –", "e / $T$ / forward"},
                    ParseCase{"\u00A0(a)\u00A0", "a / –", ""},
                    ParseCase{"\v(a)\f", "a / –", ""},
                    ParseCase{"\u3000\u2028(a)\u205F\u0085", "a / –", ""},
                    ParseCase{"( a\u00A0)", "a / –", ""},
                    ParseCase{"(\u2003a\u2003:\u1680T\u202F)", "a / $T$", ""},
                    ParseCase{"(a)-[\u00A0e\u00A0]->(b)", "a / –; b / –", "e / – / forward"}));

struct FailCase {
  std::string text;
  std::string pattern;
  std::string reason;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.text; }

class NotationFails : public testing::TestWithParam<FailCase> {};

TEST_P(NotationFails, GivesTheFragmentAndReason) {
  const FailCase& c = GetParam();
  auto result = parse_notation(c.text);
  ASSERT_TRUE(std::holds_alternative<VelmoraError>(result)) << c.text;
  const auto& err = std::get<VelmoraError>(result);
  const auto* k = std::get_if<VelmoraError::InvalidPattern>(&err.kind());
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->pattern, c.pattern);
  EXPECT_EQ(k->reason, c.reason);
  EXPECT_EQ(err.py_class(), VelmoraError::PyClass::ValueError);
}

std::string unexpected(const std::string& c) { return "Unexpected character '" + c + "' outside of node or edge pattern"; }

INSTANTIATE_TEST_SUITE_P(
    Table, NotationFails,
    testing::Values(
        FailCase{"   ", "", "Pattern cannot be empty"},
        FailCase{"", "", "Pattern cannot be empty"},
        FailCase{"\u00A0\u3000\t", "", "Pattern cannot be empty"},
        FailCase{"(a)x(b)", "(a)x(b)", unexpected("x")},
        FailCase{"Person", "Person", unexpected("P")},
        FailCase{"(a", "(a", "Unmatched parentheses in pattern"},
        FailCase{"(a))", "(a))", "Unmatched parentheses in pattern"},
        FailCase{"(a)]", "(a)]", "Unmatched brackets in pattern"},
        FailCase{"(a)-[e->(b)", "(a)-[e->(b)", "Unmatched brackets in pattern"},
        FailCase{"(a)-[e]->", "(a)-[e]->", "Pattern cannot end with an edge"},
        FailCase{"(a)<-[r]->(b)", "<-[r]->", "Cannot have both <- and -> in same edge"},
        FailCase{"(a)<-[r:A->B]-(b)", "<-[r:A->B]-", "Cannot have both <- and -> in same edge"},
        FailCase{"(a)<->(b)", "<->", "Cannot have both <- and -> in same edge"},
        FailCase{"(a)-(b)", "-", "Edge pattern must contain brackets"},
        FailCase{"(a)->(b)", "->", "Edge pattern must contain brackets"},
        FailCase{"(a)][(b)", "][", "Brackets are mismatched"},
        FailCase{")(", ")(", "Pattern must contain at least one node"},
        FailCase{"-[e]->(a)", "-[e]->(a)", "Invalid pattern: too many edges for the number of nodes"},
        // The fragment of the scan's failures is the trimmed text.
        FailCase{"  (a)x(b)\n", "(a)x(b)", unexpected("x")},
        // Both depth counts are wrong: the parentheses are reported first.
        FailCase{"(a)-[e", "(a)-[e", "Unmatched brackets in pattern"},
        FailCase{"(a)-[(e", "(a)-[(e", "Unmatched parentheses in pattern"},
        // The scan stops at the first unexpected character, before any end check.
        FailCase{"(a)x(", "(a)x(", unexpected("x")},
        // Tokens are read in order: the first bad edge is the one reported.
        FailCase{"(a)-(b)<->(c)", "-", "Edge pattern must contain brackets"},
        FailCase{"(a)<->(b)-(c)", "<->", "Cannot have both <- and -> in same edge"}));

// Non-blank white space between nodes is an ordinary character to the scan;
// the reason shows it as written.
INSTANTIATE_TEST_SUITE_P(WhiteSpace, NotationFails,
                         testing::Values(FailCase{"(a)\u00A0(b)", "(a)\u00A0(b)", unexpected("\u00A0")},
                                         FailCase{"(a)\v(b)", "(a)\v(b)", unexpected("\v")},
                                         FailCase{"(a)\u3000(b)", "(a)\u3000(b)", unexpected("\u3000")},
                                         FailCase{"(a)é", "(a)é", unexpected("é")},
                                         FailCase{"(a)\U0001F600", "(a)\U0001F600", unexpected("\U0001F600")}));

// The descriptions are read as the scan goes, yet an edge text that cannot
// be read gives way to every failure of the scan and of the end checks, and
// comes before the count checks.
INSTANTIATE_TEST_SUITE_P(
    FailureOrder, NotationFails,
    testing::Values(FailCase{"(a)-(b)x", "(a)-(b)x", unexpected("x")},
                    FailCase{"(a)-(b)(", "(a)-(b)(", "Unmatched parentheses in pattern"},
                    FailCase{"(a)-(b)[", "(a)-(b)[", "Unmatched brackets in pattern"},
                    FailCase{"(a)-(b)->", "(a)-(b)->", "Pattern cannot end with an edge"},
                    FailCase{"-(a)", "-", "Edge pattern must contain brackets"},
                    FailCase{"(a)-[e]->(b)<-[f]->(c)-(d)", "<-[f]->", "Cannot have both <- and -> in same edge"}));

TEST(NotationTest, DisplayText) {
  auto result = parse_notation("(a)-(b)");
  ASSERT_TRUE(std::holds_alternative<VelmoraError>(result));
  EXPECT_EQ(std::get<VelmoraError>(result).message(), "Invalid pattern '-': Edge pattern must contain brackets");
}

// Malformed UTF-8 cannot come from Python, but the parser must still treat
// each stray byte as one ordinary character.
TEST(NotationTest, MalformedBytesAreOrdinaryCharacters) {
  auto inside = parse_notation("(a\xff\xc0)");
  ASSERT_TRUE(std::holds_alternative<ParsedPath>(inside));
  EXPECT_EQ(dump_nodes(std::get<ParsedPath>(inside)), "a\xff\xc0 / –");

  auto outside = parse_notation("(a)\xe2\x80");
  ASSERT_TRUE(std::holds_alternative<VelmoraError>(outside));
  EXPECT_EQ(std::get<VelmoraError::InvalidPattern>(std::get<VelmoraError>(outside).kind()).reason,
            unexpected("\xe2"));
}

// A long chain and deep nesting go through one pass with no recursion.
TEST(NotationTest, LongAndDeepTexts) {
  std::string chain = "(n0)";
  for (int i = 1; i <= 20000; ++i) chain += "-[e" + std::to_string(i) + ":T]->(n" + std::to_string(i) + ")";
  auto result = parse_notation(chain);
  ASSERT_TRUE(std::holds_alternative<ParsedPath>(result));
  const auto& path = std::get<ParsedPath>(result);
  EXPECT_EQ(path.nodes.size(), 20001u);
  EXPECT_EQ(path.edges.size(), 20000u);
  EXPECT_EQ(path.nodes.back().variable, "n20000");
  EXPECT_EQ(path.edges.back().schema, "$T$");

  std::string deep = "(n:" + std::string(100000, '(') + "A" + std::string(100000, ')') + ")";
  auto nested = parse_notation(deep);
  ASSERT_TRUE(std::holds_alternative<ParsedPath>(nested));
  EXPECT_EQ(std::get<ParsedPath>(nested).nodes.at(0).schema->size(), 200003u);
}

// ---------------------------------------------------------------------------
// Against the reference parser: the straightforward reading of the rules
// kept in notation_reference.h, character by character with real buffers.

// A parse outcome as one text in which every field is length-prefixed.
std::string field(const std::optional<std::string>& s) { return s ? std::to_string(s->size()) + ":" + *s : "-"; }

std::string outcome(const std::variant<ParsedPath, VelmoraError>& r) {
  std::string out;
  if (const auto* p = std::get_if<ParsedPath>(&r)) {
    for (const auto& n : p->nodes) out += "N " + field(n.variable) + " " + field(n.schema) + "\n";
    for (const auto& e : p->edges) out += "E " + field(e.variable) + " " + field(e.schema) + " " + e.direction + "\n";
    return out;
  }
  const auto& err = std::get<VelmoraError>(r);
  const auto& k = std::get<VelmoraError::InvalidPattern>(err.kind());
  return "error " + field(k.pattern) + " " + field(k.reason);
}

// Collects through the sink interface, checking its contract: one reserve
// before any description, and on success exactly the reserved numbers of
// nodes and edges.
class CheckingSink final : public NotationSink {
 public:
  void reserve(std::size_t nodes, std::size_t edges) override {
    EXPECT_EQ(reserves++, 0);
    EXPECT_TRUE(path.nodes.empty() && path.edges.empty());
    reserved_nodes = nodes;
    reserved_edges = edges;
  }
  void node(const InnerText& inner) override {
    EXPECT_EQ(reserves, 1);
    path.nodes.push_back(ParsedNode{inner.variable_text(), inner.schema_text()});
  }
  void edge(const InnerText& inner, std::string_view direction) override {
    EXPECT_EQ(reserves, 1);
    path.edges.push_back(ParsedEdge{inner.variable_text(), inner.schema_text(), std::string(direction)});
  }

  int reserves = 0;
  std::size_t reserved_nodes = 0;
  std::size_t reserved_edges = 0;
  ParsedPath path;
};

// The reasons found before any text is read: the sink hears nothing of
// such a parse.
bool fails_before_reading(const VelmoraError& err) {
  const std::string& reason = std::get<VelmoraError::InvalidPattern>(err.kind()).reason;
  return reason.starts_with("Unexpected character") || reason.starts_with("Unmatched") ||
         reason == "Pattern cannot end with an edge" || reason == "Pattern cannot be empty";
}

std::variant<ParsedPath, VelmoraError> parse_checked(std::string_view text) {
  CheckingSink sink;
  if (auto err = parse_notation(text, sink)) {
    if (fails_before_reading(*err)) {
      EXPECT_EQ(sink.reserves, 0);
    }
    return std::move(*err);
  }
  EXPECT_EQ(sink.path.nodes.size(), sink.reserved_nodes);
  EXPECT_EQ(sink.path.edges.size(), sink.reserved_edges);
  return std::move(sink.path);
}

// The text with every byte outside printable ASCII written as \xHH.
std::string shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Pieces of text: the characters that steer the scan and the readers, short
// well-formed parts, ordinary letters, blanks and other white space, non-ASCII
// characters, and bytes that are not UTF-8.
const std::vector<std::string> kPieces = {
    "(", ")", "[", "]", "-", "<", ">", "->", "<-", ":", "$", "{", "}", " ", "\t", "\n", "\r", "\v", "a", "T",
    "x", "\u00e9", "\u00a0", "\u3000", "\u2028", "\u0085", "\xff", "\xe2\x80", "\xc0", "(a)", "(n:T)", "-[e]->",
    "<-[r]-", "-[e:A->B]-", "[:T]", "(n:$(x:A)$)", "{k: 1}", "( v : L )", "()"};

// The texts of the tables above: starting points for mutations.
std::vector<std::string> table_texts() {
  return {"(n:Person)-[e:knows]->(m)", "( n : Person )", "(n:Person {name: 'Alice'})", "(a:T:U)",
          "(n:$(x:A)$)", "()-[]-()", "(a)<-[r]-(b)", "(a) - [r] -> (b)", "(a)<[e]>(b)", "(a)[e](b)",
          "(a)-[e:A->B]-(b)", "(a)-[e:(A)]->(b)", "(a)-[e:knows {weight: 1}]->(b)", "-[e]->(a)(b)",
          "(a)-[e]->-[f]->(b)", "())(", "(n:((A -> B) -> C))", "(a)-[\te\n:\rT\t]->(b)", "( a\u00A0)",
          "(a)<-[r:A->B]-(b)", "(a)<->(b)", "(a)][(b)", "(a)-[(e]->(b)", "(a)-[ x (y) z ]->(b)"};
}

class Differential {
 public:
  explicit Differential(std::uint32_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  const std::string& piece() { return kPieces[below(kPieces.size())]; }

  std::string random_text(std::size_t pieces) {
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) text += piece();
    return text;
  }

  // Inserts, deletes or replaces at random places.
  std::string mutated(std::string text, int edits) {
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = below(text.size() + 1);
      switch (below(3)) {
        case 0:
          text.insert(at, piece());
          break;
        case 1:
          text.erase(at, below(4));
          break;
        default:
          text.replace(at, 1, piece());
          break;
      }
    }
    return text;
  }

  // A long path that parses: nodes whose labels hold nested groups, arrows
  // and brackets; forward, backward and two-way edges, some with blanks
  // between their parts and nested groups in their brackets.
  std::string long_path(std::size_t nodes) {
    static const std::vector<std::string> kInner = {"n", ":", "T", " ", "->", "(A -> B)", "[x]", "$", "{p: 1}",
                                                    "\u00e9", "\u00a0", "<", "\t"};
    static const std::vector<std::string> kLabel = {"e", ":", "R", " ", "(x)", "( y z )", "$", "\u00a0", "{w: 2}", "-"};
    static const std::vector<std::string> kBefore = {"-", " - ", "-\n", "", "- "};
    static const std::vector<std::string> kAfter = {"->", "-", " ->", "- >", "", ">", "\t-"};
    auto one = [&](const std::vector<std::string>& from) -> const std::string& { return from[below(from.size())]; };
    auto some = [&](const std::vector<std::string>& from, std::size_t count) {
      std::string out;
      for (std::size_t i = 0; i < count; ++i) out += one(from);
      return out;
    };
    std::string text;
    for (std::size_t i = 0; i < nodes; ++i) {
      if (i > 0 && below(8) != 0) {
        if (below(4) == 0) {
          text += "<-[" + some(kLabel, below(6)) + "]-";
        } else {
          text += one(kBefore) + "[" + some(kLabel, below(6)) + (below(4) == 0 ? ":A->B" : "") + "]" + one(kAfter);
        }
      }
      text += "(" + some(kInner, below(8)) + ")";
    }
    return text;
  }

 private:
  std::mt19937 rng_;
};

// At most 240 bytes of `s` around `at`, shown.
std::string excerpt(std::string_view s, std::size_t at) {
  const std::size_t from = at > 120 ? at - 120 : 0;
  return (from > 0 ? "..." : "") + shown(s.substr(from, 240)) + (from + 240 < s.size() ? "..." : "");
}

// Compares both parsers on `text`; false after reporting where they differ.
bool same_as_reference(std::string_view text) {
  const std::string got = outcome(parse_checked(text));
  const std::string want = outcome(reference::parse_notation(text));
  if (got == want) return true;
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  ADD_FAILURE() << "text (" << text.size() << " bytes): " << excerpt(text, 0) << "\n got: " << excerpt(got, at)
                << "\nwant: " << excerpt(want, at);
  return false;
}

TEST(NotationDifferential, TableTextsAndTheirMutations) {
  Differential d(1);
  int failures = 0;
  for (const std::string& text : table_texts()) {
    if (!same_as_reference(text)) ++failures;
    for (int i = 0; i < 800 && failures < 5; ++i) {
      if (!same_as_reference(d.mutated(text, 1 + static_cast<int>(d.below(4))))) ++failures;
    }
  }
}

TEST(NotationDifferential, RandomTexts) {
  Differential d(2);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 5; ++i) {
    if (!same_as_reference(d.random_text(d.below(24)))) ++failures;
  }
}

// Long texts cross the blocks in which the scan counts its steps, with node
// texts, bracket runs and gapped edge texts standing across their borders.
TEST(NotationDifferential, LongPaths) {
  Differential d(3);
  int failures = 0;
  for (int i = 0; i < 120 && failures < 5; ++i) {
    std::string text = d.long_path(20 + d.below(1000));
    if (i % 3 == 0) text = d.mutated(std::move(text), 1 + static_cast<int>(d.below(3)));
    if (!same_as_reference(text)) ++failures;
  }
}

// ---------------------------------------------------------------------------
// Interruption: long parses call the interrupt hook as they go, and one that
// throws ends the parse with its exception.

struct Interrupted {};

// Installs a hook for the test's duration and counts its calls.
class HookScope {
 public:
  explicit HookScope(bool throws) {
    calls = 0;
    set_interrupt_hook(throws ? +[] {
      ++calls;
      throw Interrupted{};
    }
                              : +[] { ++calls; });
  }
  ~HookScope() { set_interrupt_hook(nullptr); }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

  static inline int calls = 0;
};

struct LongText {
  const char* name;
  std::string text;
};

void PrintTo(const LongText& t, std::ostream* os) { *os << t.name; }

std::string chain(int nodes, const std::string& tail) {
  std::string text = "(n0)";
  for (int i = 1; i < nodes; ++i) text += "-[e" + std::to_string(i) + ":T]->(n" + std::to_string(i) + ")";
  return text + tail;
}

class NotationInterrupt : public testing::TestWithParam<LongText> {};

TEST_P(NotationInterrupt, HookIsCalledAsTheParseGoes) {
  HookScope hook(/*throws=*/false);
  parse_checked(GetParam().text);
  EXPECT_GE(HookScope::calls, 2);
}

TEST_P(NotationInterrupt, ThrowingHookEndsTheParse) {
  {
    HookScope hook(/*throws=*/true);
    EXPECT_THROW(parse_checked(GetParam().text), Interrupted);
    EXPECT_EQ(HookScope::calls, 1);
  }
  // Nothing of the interrupted parse is left behind.
  EXPECT_TRUE(same_as_reference(GetParam().text));
}

const std::size_t kLong = 4 * InterruptPoll::kInterval;

INSTANTIATE_TEST_SUITE_P(
    Texts, NotationInterrupt,
    testing::Values(LongText{"path", chain(20000, "")},
                    LongText{"path_failing_at_its_end", chain(20000, "x")},
                    LongText{"blanks_around_the_text", std::string(kLong, ' ') + "(a)" + std::string(kLong, '\t')},
                    LongText{"blanks_between_nodes", "(a)" + std::string(kLong, ' ') + "(b)"},
                    LongText{"long_label", "(n:" + std::string(kLong, 'x') + ")"},
                    LongText{"deep_label", "(n:" + std::string(kLong, '(') + "A" + std::string(kLong, ')') + ")"},
                    LongText{"long_edge_label", "(a)-[" + std::string(kLong, 'x') + "]->(b)"},
                    LongText{"edge_with_gaps", [] {
                               std::string t = "(a)";
                               for (std::size_t i = 0; i < kLong; ++i) t += "- ";
                               return t + "[e]->(b)";
                             }()}),
    [](const testing::TestParamInfo<LongText>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/notation.h"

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

}  // namespace
}  // namespace velmora

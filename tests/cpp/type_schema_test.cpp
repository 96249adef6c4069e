#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/type.h"
#include "core/type_schema.h"

namespace velmora {
namespace {

Type var(const char* n) { return Type::make_variable(n); }
Type app(Type l, Type r) { return Type::make_application(std::move(l), std::move(r)); }

const Type A = var("A"), B = var("B"), C = var("C"), D = var("D");
const Type AB = app(A, B);

// Captures as name -> display form, for comparison and readable failures.
using Shown = std::map<std::string, std::string>;

Shown shown(const Captures& c) {
  Shown out;
  for (const auto& [name, ty] : c) out[name] = display(ty);
  return out;
}

struct Case {
  std::string schema;
  Type type;
  bool matches;
  Shown captures;  // the map after the match (on failure: what was stored before it)
};

// Runs every case through the matcher with its default scan budget and with
// the position index from the start; both must agree with the table.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    for (std::size_t budget : {std::size_t(-1), std::size_t(0)}) {
      SCOPED_TRACE("schema \"" + c.schema + "\" against " + display(c.type) +
                   (budget == 0 ? " (indexed)" : " (scanning)"));
      Captures captures;
      const bool result = budget == 0 ? detail::matches_with_scan_budget(c.schema, c.type, captures, 0)
                                      : matches_recursive(c.schema, c.type, captures);
      EXPECT_EQ(result, c.matches);
      EXPECT_EQ(shown(captures), c.captures);
      EXPECT_EQ(TypeSchema{c.schema}.matches_type(c.type), c.matches);
    }
  }
}

TEST(TypeSchemaTest, MatchesAndCaptures) {
  const Type empty = var("");
  const Type ABC = app(AB, C);
  const Type A_BC = app(A, app(B, C));
  check({
      {"$*$", A, true, {}},
      {"$*$", ABC, true, {}},
      {" \t$*$\t ", AB, true, {}},
      {"$A$", A, true, {}},
      {"$A$", AB, false, {}},
      {"$A$", B, false, {}},
      {"$ A $", A, false, {}},
      {"$ A $", var(" A "), true, {}},
      {"A", A, true, {}},
      {"*", A, false, {}},
      {"*", var("*"), true, {}},
      {"", empty, true, {}},
      {"$$", empty, true, {}},
      {"", A, false, {}},
      {"$A:B$", var("$A:B$"), true, {}},
      {"$A:B$", var("A:B"), false, {}},
      {"$A -> B$", AB, true, {}},
      {"A -> B", AB, true, {}},
      {"$A->B$", AB, true, {}},
      {"$A -> B$", A, false, {}},
      {"$A -> B$", app(A, C), false, {}},
      {"$* -> *$", AB, true, {}},
      {"$* -> *$", ABC, true, {}},
      {"$(x:*)$", AB, true, {{"x", "(A -> B)"}}},
      {"$( x : A )$", A, true, {{"x", "A"}}},
      {"$(x)$", A, false, {}},
      {"$(:A)$", A, true, {{"", "A"}}},
      {"$(x:A -> B)$", AB, true, {{"x", "(A -> B)"}}},
      {"$(x:*) -> B$", AB, true, {{"x", "A"}}},
      {"(x:*) -> B", AB, true, {{"x", "A"}}},
      {"$A -> (y:*)$", AB, true, {{"y", "B"}}},
      {"A -> (y:*)", AB, true, {{"y", "B"}}},
      {"$(x:*) -> (y:*) $", AB, true, {{"x", "A"}, {"y", "B"}}},
      {"$(x:*) -> (y:*)$", AB, false, {}},
      {"(x:*) -> (y:*)", AB, false, {}},
      {"$(x:*) -> $(y:*)$", AB, false, {}},
      {" $ (x:*) -> (x:*) $ ", AB, true, {{"x", "B"}}},
      {"$(f:A -> B) -> C$", ABC, true, {{"f", "(A -> B)"}}},
      {"(A -> B) -> C", ABC, false, {}},
      {"A -> B -> C", A_BC, true, {}},
      {"A -> B -> C", ABC, false, {}},
      {"A -> (B -> C)", A_BC, false, {}},
      {"$A -> (q:B -> C)$", A_BC, true, {{"q", "(B -> C)"}}},
      {"(A -> B) -> (C -> D)", app(AB, app(C, D)), false, {}},
      {"$(A -> B)$", AB, false, {}},
      {"$(t:(u:*))$", A, true, {{"t", "A"}, {"u", "A"}}},
      {"$(f:(x:*) -> B)$", AB, true, {{"f", "(A -> B)"}, {"x", "A"}}},
      // The left side's capture was stored before the right side failed.
      {"$(x:*) ->$", AB, false, {{"x", "A"}}},
      {"A - > B", AB, false, {}},
      // Names may hold any characters.
      {"Ä -> B", app(var("Ä"), B), true, {}},
      {"$Ä$", var("Ä"), true, {}},
      // A text holding "->" but no depth-0 arrow is no literal name.
      {"$x)->(y$", var("$x)->(y$"), false, {}},
      {"x)->(y", var("x)->(y"), false, {}},
      // One pair of outer parentheses goes, whether or not they pair up.
      {"(A) -> (B)", AB, false, {}},
      {"(A -> B)", AB, true, {}},
      // Literal names: parentheses or colons without an arrow.
      {"()", var("()"), true, {}},
      {"$(A$", var("$(A$"), true, {}},
      {"$(A$", var("(A"), false, {}},
      {"$A$", var("$A$"), false, {}},
      // The lone "$" is the literal name "$".
      {"$", var("$"), true, {}},
      {" $ ", var("$"), true, {}},
      {"$", empty, false, {}},
      {"$", AB, false, {}},
  });
}

TEST(TypeSchemaTest, TrimsEveryUnicodeWhiteSpace) {
  const char* spaces[] = {"\t",           "\n",           "\v",           "\f",           "\r",
                          " ",            "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
                          "\xE2\x80\x85", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                          "\xE2\x81\x9F", "\xE3\x80\x80"};
  std::vector<Case> cases;
  for (const char* s : spaces) {
    const std::string w = s;
    cases.push_back({w + w + "$A$" + w, A, true, {}});
    cases.push_back({"A" + w + "->" + w + "B" + w, AB, true, {}});
    cases.push_back({"$(" + w + "x" + w + ":" + w + "A" + w + ")$", A, true, {{"x", "A"}}});
  }
  // Not White_Space: U+200B, U+180E and U+FEFF stay part of the name.
  for (const char* s : {"\xE2\x80\x8B", "\xE1\xA0\x8E", "\xEF\xBB\xBF"}) {
    cases.push_back({std::string(s) + "A", A, false, {}});
    cases.push_back({std::string(s) + "A", var((std::string(s) + "A").c_str()), true, {}});
  }
  check(cases);
}

TEST(TypeSchemaTest, LaterCaptureOfOneNameWins) {
  check({
      {"$(x:*) -> (x:*) $", AB, true, {{"x", "B"}}},
      {"$(x:(x:*) -> B)$", AB, true, {{"x", "(A -> B)"}}},
  });
}

TEST(TypeSchemaTest, LongRightAssociatedChain) {
  constexpr int kArrows = 100000;
  std::string schema = "A";
  Type ty = A;
  for (int i = 0; i < kArrows; ++i) {
    schema += " -> A";
    ty = app(A, ty);
  }
  Captures captures;
  EXPECT_TRUE(matches_recursive(schema, ty, captures));
  EXPECT_TRUE(matches_recursive("$" + schema + "$", ty, captures));
  EXPECT_TRUE(detail::matches_with_scan_budget(schema, ty, captures, 0));
  // One arrow short of the type: the innermost side wants a variable.
  EXPECT_FALSE(matches_recursive(schema, app(A, ty), captures));
  EXPECT_TRUE(captures.empty());
}

TEST(TypeSchemaTest, DeepCaptureNesting) {
  constexpr int kDepth = 250000;  // about a megabyte of schema
  std::string open, close;
  for (int i = 0; i < kDepth; ++i) {
    open += "(x:";
    close += ")";
  }
  // "$(x:(x:(x:...*)))$": every group captures the same type.
  {
    Captures captures;
    EXPECT_TRUE(matches_recursive("$" + open + "*" + close + "$", AB, captures));
    EXPECT_EQ(shown(captures), (Shown{{"x", "(A -> B)"}}));
  }
  // "$(a:$(a:...)$)$": the inner "$(" reads as a literal name after one group.
  {
    std::string s;
    for (int i = 0; i < kDepth / 2; ++i) s += "$(a:";
    s += "A";
    for (int i = 0; i < kDepth / 2; ++i) s += ")$";
    Captures captures;
    EXPECT_FALSE(matches_recursive(s, A, captures));
  }
  // Unbalanced: all opening, nothing closes.
  {
    Captures captures;
    EXPECT_FALSE(matches_recursive("$" + open + "*$", AB, captures));
  }
}

// Groups around arrows on the left, nested deep, with a type just as deep:
// every level's left side is rescanned inside its group.
TEST(TypeSchemaTest, DeepLeftNestingWithDeepType) {
  constexpr int kDepth = 50000;
  Type ty = A;
  // T(0) = "A"; T(k+1) = "(x:" T(k) ") -> C"; type(k+1) = (type(k) -> C).
  std::string head, tail;
  for (int i = 0; i < kDepth; ++i) {
    head += "(x:";
    tail += ") -> C";
    ty = app(ty, C);
  }
  const std::string schema = head + "A" + tail;
  Captures captures;
  EXPECT_TRUE(matches_recursive(schema, ty, captures));
  ASSERT_EQ(captures.size(), 1u);
  // The outermost group is stored last: it holds the type one level in.
  EXPECT_TRUE(type_eq(captures.at("x"), ty.left()));
}

TEST(TypeSchemaTest, DeepTypeAgainstShallowSchemas) {
  Type ty = A;
  for (int i = 0; i < 1000000; ++i) ty = app(ty, B);
  Captures captures;
  EXPECT_TRUE(matches_recursive("$(f:*) -> B$", ty, captures));
  EXPECT_TRUE(matches_recursive("$*$", ty, captures));
  EXPECT_FALSE(matches_recursive("$A$", ty, captures));
  EXPECT_FALSE(matches_recursive("B -> *", ty, captures));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The prepared form of a schema decides "$*$" and "$Name$" without the
// matcher; for every schema it must answer as the matcher does.
TEST(PreparedSchema, AgreesWithTheMatcher) {
  const std::vector<std::string> schemas = {
      "$*$",      " $*$ ",   "$A$",     "$ A $",    "$$",        "$",        "A",         "$A -> B$", "$(x:A)$",
      "$(A)$",    "$A:B$",   "$A->$",   "$-$",      "$>$",       "$*$$",     "$$*$",      "(A -> B)", "\t$B$\n",
      "$A -> *$", "$(A$",    "$A)$",    "$* -> *$", "\u00a0$A$", "$A$\u00a0", "$T7$",     "*",         "$a$",
  };
  const std::vector<Type> types = {A, B, AB, app(AB, C), app(C, AB), var(""), var(" A "), var("T7"), var("$A$"),
                                   var("*")};
  for (const std::string& s : schemas) {
    const TypeSchema schema{s};
    const PreparedSchema prepared(schema);
    for (const Type& t : types) {
      SCOPED_TRACE("schema \"" + s + "\" against " + display(t));
      EXPECT_EQ(prepared.matches(t), schema.matches_type(t));
    }
  }
}

}  // namespace
}  // namespace velmora

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/siphash.h"
#include "core/term.h"
#include "core/type.h"

namespace velmora {
namespace {

Type var(const char* n) { return Type::make_variable(n); }
Type app(Type l, Type r) { return Type::make_application(std::move(l), std::move(r)); }

TEST(TypeTest, Uids) {
  EXPECT_EQ(type_uid(var("A")), sha256_hex("var:A"));
  const std::string expected = sha256_hex("app:" + sha256_hex("var:A") + ":" + sha256_hex("var:B"));
  EXPECT_EQ(type_uid(app(var("A"), var("B"))), expected);
  // A shared child gives the same uid as two separate ones.
  Type a = var("A");
  EXPECT_EQ(type_uid(app(a, a)), type_uid(app(var("A"), var("A"))));
  Type nested = app(app(var("A"), var("B")), var("C"));
  EXPECT_EQ(type_uid(nested), sha256_hex("app:" + expected + ":" + sha256_hex("var:C")));
}

struct DisplayCase {
  Type type;
  std::string text;
};

TEST(TypeTest, DisplayForms) {
  const std::vector<DisplayCase> cases = {
      {var("A"), "A"},
      {var(""), ""},
      {app(var(""), var("")), "( -> )"},
      {app(app(var("A"), var("B")), var("C")), "((A -> B) -> C)"},
      {app(var("A"), app(var("B"), var("C"))), "(A -> (B -> C))"},
      {app(app(var("A"), var("B")), app(var("C"), var("D"))), "((A -> B) -> (C -> D))"},
  };
  for (const auto& c : cases) EXPECT_EQ(display(c.type), c.text);
}

TEST(TypeTest, Equality) {
  Type a = var("A");
  EXPECT_TRUE(type_eq(a, a));
  EXPECT_TRUE(type_eq(var("A"), var("A")));
  EXPECT_FALSE(type_eq(var("A"), var("B")));
  EXPECT_FALSE(type_eq(var("A"), app(var("A"), var("A"))));
  EXPECT_TRUE(type_eq(app(var("A"), var("B")), app(var("A"), var("B"))));
  EXPECT_FALSE(type_eq(app(var("A"), var("B")), app(var("A"), var("C"))));
  EXPECT_FALSE(type_eq(app(var("X"), var("B")), app(var("A"), var("B"))));
}

std::uint64_t siphash_of(const std::vector<std::uint8_t>& bytes) {
  SipHasher13 h;
  h.write(bytes.data(), bytes.size());
  return h.finish();
}

std::vector<std::uint8_t> zeros(int n) { return std::vector<std::uint8_t>(n, 0); }
std::vector<std::uint8_t> cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TypeTest, HashStreams) {
  EXPECT_EQ(variable_hash("A"), siphash_of({0x41, 0xFF}));
  // hash(Application(A, B)): stream(A) stream(B), 36 bytes.
  const auto stream_a = cat({zeros(8), {0x41, 0xFF}, zeros(8)});
  const auto stream_b = cat({zeros(8), {0x42, 0xFF}, zeros(8)});
  EXPECT_EQ(application_hash(app(var("A"), var("B"))), siphash_of(cat({stream_a, stream_b})));
  // hash(Application(Application(A, B), C)): 70 bytes.
  const std::vector<std::uint8_t> app_word = {1, 0, 0, 0, 0, 0, 0, 0};
  const auto stream_c = cat({zeros(8), {0x43, 0xFF}, zeros(8)});
  const auto outer = cat({app_word, stream_a, stream_b, zeros(8), stream_c});
  ASSERT_EQ(outer.size(), 70u);
  const Type nested = app(app(var("A"), var("B")), var("C"));
  EXPECT_EQ(application_hash(nested), siphash_of(outer));
  // The same type as a term's type: its own kind word and closing zero word.
  SipHasher13 h;
  hash_type_stream(nested, h);
  EXPECT_EQ(h.finish(), siphash_of(cat({app_word, outer, zeros(8)})));
}

TEST(TermTest, FormsAndUid) {
  Term f{"f", app(var("A"), var("B"))};
  EXPECT_EQ(term_str(f), "f:(A -> B)");
  EXPECT_EQ(term_repr(f), "Term(\"f\", (A -> B))");
  EXPECT_EQ(term_uid(f), sha256_hex("term:f:" + type_uid(f.type)));
  EXPECT_EQ(term_hash(Term{"x", var("A")}), siphash_of(cat({{'x', 0xFF}, zeros(8), {0x41, 0xFF}, zeros(8)})));
  EXPECT_TRUE(term_eq(Term{"x", var("A")}, Term{"x", var("A")}));
  EXPECT_FALSE(term_eq(Term{"x", var("A")}, Term{"y", var("A")}));
}

// Types nested a million deep in both directions: every algorithm is
// iterative, and releasing the chain does not recurse.
// VELMORA_TEST_DEPTH shrinks the depth for slow runs (valgrind); the code
// paths are the same at any depth beyond a handful of levels.
int deep_test_depth() {
  const char* env = std::getenv("VELMORA_TEST_DEPTH");
  const int depth = env != nullptr ? std::atoi(env) : 0;
  return depth > 0 ? depth : 1'000'000;
}

TEST(TypeTest, MillionDeepChains) {
  const int kDepth = deep_test_depth();
  Type a = var("A");
  Type left = a;
  Type right = a;
  for (int i = 0; i < kDepth; ++i) {
    left = app(left, a);
    right = app(a, right);
  }
  EXPECT_EQ(display(left).size(), display(right).size());
  EXPECT_EQ(type_uid(left).size(), 64u);
  EXPECT_NE(type_uid(left), type_uid(right));
  EXPECT_TRUE(type_eq(left, Type(left)));
  EXPECT_FALSE(type_eq(left, right));
  SipHasher13 h;
  hash_type_stream(right, h);
  (void)h.finish();
  (void)application_hash(left);
}

TEST(TypeTest, SharedDagUidIsLinear) {
  // 2^200 paths through 200 distinct nodes.
  Type t = var("A");
  for (int i = 0; i < 200; ++i) t = app(t, t);
  EXPECT_EQ(type_uid(t).size(), 64u);
}

}  // namespace
}  // namespace velmora

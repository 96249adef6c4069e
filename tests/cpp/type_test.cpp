#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/interrupt.h"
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

// t(0) = leaf, t(k) = (t(k-1) -> t(k-1)), one node per level: 2^depth paths.
Type tower(int depth, const char* leaf = "A") {
  Type t = var(leaf);
  for (int i = 0; i < depth; ++i) t = app(t, t);
  return t;
}

// The same tree as tower(depth), shared the other way round: two chains that
// cross at every level, u(k) = (u(k-1) -> v(k-1)) and v(k) = (v(k-1) -> u(k-1)).
Type crossed_tower(int depth) {
  Type u = var("A");
  Type v = var("A");
  for (int i = 0; i < depth; ++i) {
    Type next_u = app(u, v);
    v = app(v, u);
    u = std::move(next_u);
  }
  return u;
}

// tower(depth) whose right child at level `level` has the leaf "B" instead.
Type tower_with_right_leaf_b(int depth, int level) {
  Type t = var("A");
  for (int i = 1; i <= depth; ++i) t = i == level ? app(t, tower(i - 1, "B")) : app(t, t);
  return t;
}

// The tree of tower(depth) with no node shared, every path having its own
// nodes; its rightmost leaf is `last_leaf`.
Type unfolded_tower(int depth, const char* last_leaf = "A") {
  if (depth == 0) return var(last_leaf);
  return app(unfolded_tower(depth - 1), unfolded_tower(depth - 1, last_leaf));
}

// n applications nested to the left over fresh leaves: no node is shared.
Type left_chain(int n, const char* last_leaf = "A") {
  Type t = var("A");
  for (int i = 0; i < n; ++i) t = app(t, var(i == n - 1 ? last_leaf : "A"));
  return t;
}

struct EqCase {
  const char* name;
  Type a;
  Type b;
  bool equal;
};

void PrintTo(const EqCase& c, std::ostream* os) { *os << c.name; }

class TypeEqTest : public ::testing::TestWithParam<EqCase> {};

TEST_P(TypeEqTest, MatchesTheStructure) {
  const EqCase& c = GetParam();
  EXPECT_EQ(type_eq(c.a, c.b), c.equal);
  EXPECT_EQ(type_eq(c.b, c.a), c.equal);
}

const Type kShared = tower(3);

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeEqTest,
    ::testing::Values(
        EqCase{"SameNode", kShared, kShared, true},
        EqCase{"TowersBuiltApart", tower(60), tower(60), true},
        EqCase{"TowersOfOtherLeaves", tower(60), tower(60, "B"), false},
        EqCase{"TowersOfOtherDepths", tower(60), tower(59), false},
        // Many classes of equal nodes met in every combination; past the
        // links kept inline.
        EqCase{"TowerAgainstCrossedTower", tower(1000), crossed_tower(1000), true},
        EqCase{"CrossedTowersBuiltApart", crossed_tower(200), crossed_tower(200), true},
        // Found only on the right side, after the equal left side was proven.
        EqCase{"RightSideDiffersHigh", tower(60), tower_with_right_leaf_b(60, 59), false},
        EqCase{"RightSideDiffersLow", tower(60), tower_with_right_leaf_b(60, 2), false},
        EqCase{"SharedAgainstUnfoldedTree", tower(12), unfolded_tower(12), true},
        // The one difference is the last pair of leaves the walk reaches.
        EqCase{"UnfoldedTreeDiffersInTheLastLeaf", tower(12), unfolded_tower(12, "B"), false},
        EqCase{"KindBelowSharedNodes", app(kShared, kShared), app(kShared, var("A")), false},
        EqCase{"SharedLeafAgainstFreshLeaves", app(app(var("A"), var("A")), var("A")),
               [] {
                 Type a = var("A");
                 return app(app(a, a), a);
               }(),
               true},
        EqCase{"ChainsBuiltApart", left_chain(100'000), left_chain(100'000), true},
        EqCase{"ChainsDifferingAtTheTop", left_chain(100'000), left_chain(100'000, "B"), false}),
    [](const ::testing::TestParamInfo<EqCase>& info) { return std::string(info.param.name); });

// Counts the calls of the interrupt hook while alive.
class CountingHook {
 public:
  CountingHook() {
    calls = 0;
    set_interrupt_hook([] { ++calls; });
  }
  ~CountingHook() { set_interrupt_hook(nullptr); }
  CountingHook(const CountingHook&) = delete;
  CountingHook& operator=(const CountingHook&) = delete;

  static inline int calls = 0;
};

// The hook runs once every InterruptPoll::kInterval steps, and equality takes
// one step per pair of nodes it looks at: the count of hook calls bounds the
// work done from below.
TEST(TypeEqWork, TowersBuiltApartCostLinearTime) {
  // A walk along every path would take 2^21 steps, 128 hook calls.
  const Type a = tower(20);
  const Type b = tower(20);
  CountingHook hook;
  EXPECT_TRUE(type_eq(a, b));
  EXPECT_EQ(CountingHook::calls, 0);
}

TEST(TypeEqWork, LeftSideDecidesBeforeTheRightIsWalked) {
  const int n = 4 * static_cast<int>(InterruptPoll::kInterval);
  const Type right_a = left_chain(n);
  const Type right_b = left_chain(n);
  CountingHook hook;
  EXPECT_FALSE(type_eq(app(var("X"), right_a), app(var("Y"), right_b)));
  EXPECT_EQ(CountingHook::calls, 0);
  // Equal left sides: the right sides are walked in full.
  EXPECT_TRUE(type_eq(app(var("X"), right_a), app(var("X"), right_b)));
  EXPECT_GE(CountingHook::calls, 4);
}

TEST(TypeEqWork, SharedPollCountsAcrossCalls) {
  // Each walk looks at 2n + 1 pairs: alone it stays under one interval,
  // counted together two walks pass it.
  const int n = static_cast<int>(InterruptPoll::kInterval) / 4;
  const Type a = left_chain(n);
  const Type b = left_chain(n);
  CountingHook hook;
  EXPECT_TRUE(type_eq(a, b));
  EXPECT_TRUE(type_eq(a, b));
  EXPECT_EQ(CountingHook::calls, 0);
  InterruptPoll poll;
  EXPECT_TRUE(type_eq(a, b, poll));
  EXPECT_TRUE(type_eq(a, b, poll));
  EXPECT_EQ(CountingHook::calls, 1);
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

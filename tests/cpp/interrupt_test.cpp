// The long walks over types and terms call the interrupt hook as they go, and
// an exception thrown by the hook ends them cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "core/digest.h"
#include "core/interrupt.h"
#include "core/siphash.h"
#include "core/term.h"
#include "core/type.h"

namespace velmora {
namespace {

Type var(const char* n) { return Type::make_variable(n); }
Type app(Type l, Type r) { return Type::make_application(std::move(l), std::move(r)); }

// One node per level, 2^depth paths: the walks that follow every path take
// 2^depth steps or more.
Type tower(int depth) {
  Type t = var("A");
  for (int i = 0; i < depth; ++i) t = app(t, t);
  return t;
}

// n applications over fresh leaves: n distinct nodes for the walks that
// visit each distinct node once.
Type chain(int n) {
  Type t = var("A");
  for (int i = 0; i < n; ++i) t = app(t, var("A"));
  return t;
}

// Enough of either for two intervals of the poll or more: a tower walk takes
// a step per path, a chain walk 2n + 1 steps.
constexpr int kTowerDepth = 16;
const int kChainLength = static_cast<int>(InterruptPoll::kInterval);

struct Interrupted {};

// Counts the hook's calls; throws from the first one when asked to.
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

struct Walk {
  const char* name;
  std::function<void()> run;
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

class InterruptTest : public ::testing::TestWithParam<Walk> {};

TEST_P(InterruptTest, HookIsCalledAsTheWalkGoes) {
  HookScope hook(/*throws=*/false);
  GetParam().run();
  EXPECT_GE(HookScope::calls, 2);
}

TEST_P(InterruptTest, ThrowingHookEndsTheWalk) {
  {
    HookScope hook(/*throws=*/true);
    EXPECT_THROW(GetParam().run(), Interrupted);
    EXPECT_EQ(HookScope::calls, 1);
  }
  // Nothing is left half done: the same walk runs to its end afterwards.
  GetParam().run();
}

const Type kTower = tower(kTowerDepth);
const Type kOtherTower = tower(kTowerDepth);
const Type kChain = chain(kChainLength);
const Type kOtherChain = chain(kChainLength);
const Term kTowerTerm{"t", kTower};
const Term kChainTerm{"c", kChain};
const Term kOtherChainTerm{"c", kOtherChain};

INSTANTIATE_TEST_SUITE_P(
    Walks, InterruptTest,
    ::testing::Values(
        Walk{"Display", [] { (void)display(kTower); }},
        Walk{"AppendDisplay",
             [] {
               std::string s = "prefix";
               append_display(kTower, s);
             }},
        Walk{"HashTypeStream",
             [] {
               SipHasher13 h;
               hash_type_stream(kTower, h);
             }},
        Walk{"ApplicationHash", [] { (void)application_hash(kTower); }},
        Walk{"Uid", [] { (void)type_uid(kChain); }},
        Walk{"UidDigest",
             [] {
               Sha256 sha;
               (void)type_uid_digest(kChain, sha);
             }},
        Walk{"Equality", [] { EXPECT_TRUE(type_eq(kChain, kOtherChain)); }},
        Walk{"TermStr", [] { (void)term_str(kTowerTerm); }},
        Walk{"TermRepr", [] { (void)term_repr(kTowerTerm); }},
        Walk{"TermHash", [] { (void)term_hash(kTowerTerm); }},
        Walk{"TermUid", [] { (void)term_uid(kChainTerm); }},
        Walk{"TermEquality", [] { EXPECT_TRUE(term_eq(kChainTerm, kOtherChainTerm)); }}),
    [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

// Walks of small types never reach the hook; neither do the linear walks of
// shared types, whose cost follows the distinct nodes.
TEST(InterruptWork, ShortWalksDoNotPoll) {
  HookScope hook(/*throws=*/true);
  const Type small = app(app(var("A"), var("B")), var("C"));
  EXPECT_EQ(display(small), "((A -> B) -> C)");
  (void)application_hash(small);
  (void)type_uid(kTower);
  EXPECT_TRUE(type_eq(kTower, kOtherTower));
  EXPECT_EQ(HookScope::calls, 0);
}

}  // namespace
}  // namespace velmora

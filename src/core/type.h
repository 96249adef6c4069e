// Type values: atomic types and function types, shared and immutable.
//
//   Type ::= Variable(name)            written  name
//          | Application(left, right)  written  (left -> right)
//
// A `Type` is a counted handle to an immutable node; copying it shares the
// node (the count is atomic), so copying never copies a subtree. Every
// algorithm here (uid, display form, equality, hash stream, release) walks
// the tree with an explicit stack, so types nested millions deep are fine.
//
// The walks that can run long (a display form or hash stream unfolds every
// shared subtree, so its length grows exponentially with the sharing) count
// one step per node visited in an InterruptPoll and may therefore throw
// whatever the installed interrupt hook throws; they leave nothing behind
// when they do. Each walk makes its own poll; the overloads taking one let a
// caller that runs several walks as one operation count them together.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/digest.h"
#include "core/interrupt.h"
#include "core/siphash.h"

namespace velmora {

struct TypeNode;

class Type {
 public:
  enum class Kind : std::uint8_t { Variable = 0, Application = 1 };

  static Type make_variable(std::string name);
  static Type make_application(Type left, Type right);

  inline Type(const Type& o) noexcept;
  Type(Type&& o) noexcept : node_(std::exchange(o.node_, nullptr)) {}
  Type& operator=(const Type& o) noexcept;
  Type& operator=(Type&& o) noexcept;
  ~Type() { release(node_); }

  inline Kind kind() const;
  bool is_variable() const { return kind() == Kind::Variable; }
  bool is_application() const { return kind() == Kind::Application; }
  // Variable only.
  inline const std::string& name() const;
  // Application only.
  inline const Type& left() const;
  inline const Type& right() const;

  // The shared node: the same pointer means the very same value.
  const TypeNode* node() const { return node_; }

 private:
  friend struct TypeNode;
  Type() = default;  // empty handle, only inside a variable's node
  explicit Type(TypeNode* n) : node_(n) {}
  static void release(TypeNode* n) noexcept;

  TypeNode* node_ = nullptr;
};

// The immutable node behind a Type; an application's children are handles.
struct TypeNode {
  std::atomic<std::size_t> rc{1};
  Type::Kind kind = Type::Kind::Variable;
  std::string name;  // Variable
  Type left;         // Application
  Type right;
  TypeNode* next_free = nullptr;  // link while the node waits to be freed
};

inline Type::Type(const Type& o) noexcept : node_(o.node_) {
  node_->rc.fetch_add(1, std::memory_order_relaxed);
}
inline Type::Kind Type::kind() const { return node_->kind; }
inline const std::string& Type::name() const { return node_->name; }
inline const Type& Type::left() const { return node_->left; }
inline const Type& Type::right() const { return node_->right; }

// Structural equality: same node, then kind, then names or children (left
// first; the right side is only looked at when the left sides are equal).
// Costs time linear in the number of distinct nodes of the two types, however
// often their shared subtrees are reached.
bool type_eq(const Type& a, const Type& b);
bool type_eq(const Type& a, const Type& b, InterruptPoll& poll);

// Display form: a variable's name; an application as "(" left " -> " right ")".
void append_display(const Type& t, std::string& out);
void append_display(const Type& t, std::string& out, InterruptPoll& poll);
std::string display(const Type& t);

// The 64-hex uid: SHA-256 of "var:" + name, or of "app:" + uid(left) + ":" + uid(right).
std::string type_uid(const Type& t);
// The same uid as its 32-byte digest, computed with `sha` (left ready for reuse),
// for callers that compare many uids without building their texts.
Digest type_uid_digest(const Type& t, Sha256& sha);
Digest type_uid_digest(const Type& t, Sha256& sha, InterruptPoll& poll);

// Hash streams fed into a SipHash state.
//   value stream of a Variable:     name bytes, 0xFF, eight zero bytes
//   value stream of an Application: stream(left), stream(right), eight zero bytes
//   stream of a Type:               kind as u64 little-endian, then its value stream
void hash_type_stream(const Type& t, SipHasher13& h);
void hash_type_stream(const Type& t, SipHasher13& h, InterruptPoll& poll);

// hash() of the Python classes: "name 0xFF" for a variable; stream(left)
// stream(right) for an application.
std::uint64_t variable_hash(std::string_view name);
std::uint64_t application_hash(const Type& app);

}  // namespace velmora

#include "core/type.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/digest.h"

namespace velmora {

namespace {
using Node = TypeNode;
}

Type Type::make_variable(std::string name) {
  auto* n = new Node;
  n->kind = Kind::Variable;
  n->name = std::move(name);
  return Type(n);
}

Type Type::make_application(Type left, Type right) {
  auto* n = new Node;
  n->kind = Kind::Application;
  n->left = std::move(left);
  n->right = std::move(right);
  return Type(n);
}

Type& Type::operator=(const Type& o) noexcept {
  if (this != &o) {
    o.node_->rc.fetch_add(1, std::memory_order_relaxed);
    release(std::exchange(node_, o.node_));
  }
  return *this;
}

Type& Type::operator=(Type&& o) noexcept {
  if (this != &o) release(std::exchange(node_, std::exchange(o.node_, nullptr)));
  return *this;
}

// Drops one count; frees every node that thereby becomes unowned, without
// recursion (a chain a million deep must not exhaust the stack) and without
// allocating: the nodes waiting to be freed are linked through `next_free`.
void Type::release(TypeNode* n) noexcept {
  if (n == nullptr || n->rc.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  n->next_free = nullptr;
  TypeNode* pending = n;
  while (pending != nullptr) {
    TypeNode* x = pending;
    pending = x->next_free;
    // Take the children out first so the node's own destructor releases nothing.
    for (TypeNode* child : {std::exchange(x->left.node_, nullptr), std::exchange(x->right.node_, nullptr)}) {
      if (child != nullptr && child->rc.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        child->next_free = pending;
        pending = child;
      }
    }
    delete x;
  }
}

namespace {

// A last-in first-out work list whose first N entries live inside the object,
// that is on the stack of the walk that owns it: the walks of small types
// allocate nothing. Deeper walks move the entries to the heap.
template <class T, std::size_t N>
class WorkStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  WorkStack() = default;
  WorkStack(const WorkStack&) = delete;
  WorkStack& operator=(const WorkStack&) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return data_[size_ - 1]; }
  void pop() { --size_; }
  void push(const T& v) {
    if (size_ == capacity_) grow();
    data_[size_++] = v;
  }

 private:
  void grow() {
    std::vector<T> bigger(capacity_ * 2);
    std::copy(data_, data_ + size_, bigger.begin());
    spill_ = std::move(bigger);
    data_ = spill_.data();
    capacity_ = spill_.size();
  }

  T inline_[N];
  std::vector<T> spill_;
  T* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
};

// A node that more than one holder refers to: the only kind of node that a
// walk can reach along more than one path.
bool is_shared(const Node* n) { return n->rc.load(std::memory_order_relaxed) > 1; }

// The classes of nodes proven structurally equal so far in one comparison, as
// a union-find forest: a node that was never joined is alone in its class.
// Every class holds nodes of one and the same tree, so two nodes of one class
// are equal without a look at them. The first few links are kept inline.
class EqualClasses {
 public:
  bool same(const Node* a, const Node* b) {
    if (size_ == 0) return false;
    return find(a) == find(b);
  }
  void join(const Node* a, const Node* b) {
    const Node* ra = find(a);
    const Node* rb = find(b);
    if (ra != rb) set_parent(ra, rb);
  }

 private:
  static constexpr std::size_t kInline = 16;
  struct Link {
    const Node* node;
    const Node* parent;
  };

  const Node* parent_of(const Node* n) const {
    if (!map_.empty()) {
      auto it = map_.find(n);
      return it == map_.end() ? nullptr : it->second;
    }
    for (std::size_t i = 0; i < size_; ++i) {
      if (inline_[i].node == n) return inline_[i].parent;
    }
    return nullptr;
  }
  void set_parent(const Node* n, const Node* parent) {
    if (!map_.empty()) {
      map_[n] = parent;
      return;
    }
    for (std::size_t i = 0; i < size_; ++i) {
      if (inline_[i].node == n) {
        inline_[i].parent = parent;
        return;
      }
    }
    if (size_ < kInline) {
      inline_[size_++] = {n, parent};
      return;
    }
    map_.reserve(4 * kInline);
    for (const Link& l : inline_) map_.emplace(l.node, l.parent);
    map_.emplace(n, parent);
    ++size_;
  }
  // The representative of n's class; halves the path on the way.
  const Node* find(const Node* n) {
    while (const Node* p = parent_of(n)) {
      const Node* grand = parent_of(p);
      if (grand == nullptr) return p;
      set_parent(n, grand);
      n = grand;
    }
    return n;
  }

  Link inline_[kInline];
  std::size_t size_ = 0;  // links made; the map holds them all once it is in use
  std::unordered_map<const Node*, const Node*> map_;
};

}  // namespace

bool type_eq(const Type& a, const Type& b) {
  InterruptPoll poll;
  return type_eq(a, b, poll);
}

// A depth-first walk over pairs of nodes, left children first, that stops at
// the first difference. A pair whose two trees are proven equal joins their
// classes in `proven` when one of its nodes is shared, and a later pair of the
// same classes is not looked at again: the equal case walks each class of
// equal nodes once, so the cost stays linear in the distinct nodes even where
// sharing makes the trees exponentially large. A pair of unshared nodes can
// only be reached again through its parents, so it is never recorded; walks
// without sharing record nothing. The outcome is that of the plain recursive
// comparison, which is a pure truth value: skipping a pair already proven
// equal cannot change it.
bool type_eq(const Type& a, const Type& b, InterruptPoll& poll) {
  struct Pair {
    const Node* x;
    const Node* y;
    std::uint8_t stage;  // children compared so far
    bool record;         // join the classes of x and y once proven equal
  };
  const Node* x = a.node();
  const Node* y = b.node();
  poll.step();
  if (x == y) return true;
  if (x->kind != y->kind) return false;
  if (x->kind == Type::Kind::Variable) return x->name == y->name;

  EqualClasses proven;
  WorkStack<Pair, 64> todo;
  // The roots are reached once: nothing to record for them.
  todo.push({x, y, 0, false});
  while (!todo.empty()) {
    Pair& p = todo.back();
    if (p.stage == 2) {
      if (p.record) proven.join(p.x, p.y);
      todo.pop();
      continue;
    }
    const bool left = p.stage == 0;
    ++p.stage;
    const Node* cx = (left ? p.x->left : p.x->right).node();
    const Node* cy = (left ? p.y->left : p.y->right).node();
    poll.step();
    if (cx == cy) continue;
    if (cx->kind != cy->kind) return false;
    const bool record = is_shared(cx) || is_shared(cy);
    if (record && proven.same(cx, cy)) continue;
    if (cx->kind == Type::Kind::Variable) {
      if (cx->name != cy->name) return false;
      if (record) proven.join(cx, cy);
      continue;
    }
    todo.push({cx, cy, 0, record});  // `p` is not used past this point
  }
  return true;
}

namespace {

// One frame per application on the current path; `stage` counts the
// children already handled.
struct Frame {
  const Node* n;
  int stage;
};

using FrameStack = WorkStack<Frame, 64>;

}  // namespace

void append_display(const Type& t, std::string& out) {
  InterruptPoll poll;
  append_display(t, out, poll);
}

void append_display(const Type& t, std::string& out, InterruptPoll& poll) {
  const Node* root = t.node();
  poll.step();
  if (root->kind == Type::Kind::Variable) {
    out += root->name;
    return;
  }
  FrameStack stack;
  stack.push({root, 0});
  out += '(';
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      out += ')';
      stack.pop();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    if (f.stage == 1) out += " -> ";
    ++f.stage;
    poll.step();
    if (child->kind == Type::Kind::Variable) {
      out += child->name;
    } else {
      out += '(';
      stack.push({child, 0});
    }
  }
}

std::string display(const Type& t) {
  std::string s;
  append_display(t, s);
  return s;
}

std::string type_uid(const Type& t) {
  Sha256 sha;
  return to_hex(type_uid_digest(t, sha));
}

Digest type_uid_digest(const Type& t, Sha256& sha) {
  InterruptPoll poll;
  return type_uid_digest(t, sha, poll);
}

Digest type_uid_digest(const Type& t, Sha256& sha, InterruptPoll& poll) {
  auto variable_digest = [&sha](const Node* n) {
    return sha.update("var:").update(n->name).finish();
  };
  const Node* root = t.node();
  poll.step();
  if (root->kind == Type::Kind::Variable) return variable_digest(root);

  // Digests of shared subtrees are remembered for the length of this one
  // computation, so a tree whose nodes are reachable along many paths costs
  // one digest per distinct node; nothing outlives the call.
  std::unordered_map<const Node*, Digest> shared;
  WorkStack<Digest, 16> results;
  FrameStack stack;
  stack.push({root, 0});
  std::string hex;
  hex.reserve(64);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      Digest right = results.back();
      results.pop();
      Digest left = results.back();
      results.pop();
      sha.update("app:");
      hex.clear();
      append_hex(left, hex);
      sha.update(hex).update(":");
      hex.clear();
      append_hex(right, hex);
      sha.update(hex);
      Digest d = sha.finish();
      if (is_shared(f.n)) shared.emplace(f.n, d);
      results.push(d);
      stack.pop();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    ++f.stage;
    poll.step();
    if (child->kind == Type::Kind::Variable) {
      results.push(variable_digest(child));
    } else if (auto it = shared.find(child); it != shared.end()) {
      results.push(it->second);
    } else {
      stack.push({child, 0});
    }
  }
  return results.back();
}

namespace {

// Gathers the many small pieces of a hash stream (names, single bytes, zero
// and kind words) and hands them to the hasher in full blocks: the hasher
// takes whole words, while pieces that leave the stream off a word boundary
// cost it a step per byte. The bytes and their order are those of the pieces.
class StreamWriter {
 public:
  explicit StreamWriter(SipHasher13& h) : h_(h) {}
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  void bytes(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t n = std::min(piece.size(), kSize - used_);
      std::memcpy(buf_ + used_, piece.data(), n);
      used_ += n;
      piece.remove_prefix(n);
      if (used_ == kSize) write_block();
    }
  }
  void u8(std::uint8_t b) {
    buf_[used_++] = b;
    if (used_ == kSize) write_block();
  }
  void u64_le(std::uint64_t v) {
    if (kSize - used_ > 8) {
      for (int i = 0; i < 8; ++i) buf_[used_++] = static_cast<std::uint8_t>(v >> (8 * i));
      return;
    }
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Writes the rest; the stream is complete in the hasher after it.
  void flush() {
    h_.write(buf_, used_);
    used_ = 0;
  }

 private:
  // A multiple of the word size, so that every block leaves the hasher on a
  // word boundary.
  static constexpr std::size_t kSize = 256;
  void write_block() {
    h_.write(buf_, kSize);
    used_ = 0;
  }

  SipHasher13& h_;
  std::size_t used_ = 0;  // below kSize between calls
  std::uint8_t buf_[kSize];
};

void variable_value_stream(const Node* n, StreamWriter& w) {
  w.bytes(n->name);
  w.u8(0xFF);
  w.u64_le(0);
}

// Writes stream(child) for each child of `app` in turn, then, when `closing`
// is set, the application's own closing zero word.
void application_children_stream(const Node* app, StreamWriter& w, bool closing, InterruptPoll& poll) {
  FrameStack stack;
  stack.push({app, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      if (stack.size() > 1 || closing) w.u64_le(0);
      stack.pop();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    ++f.stage;
    poll.step();
    w.u64_le(static_cast<std::uint64_t>(child->kind));
    if (child->kind == Type::Kind::Variable) {
      variable_value_stream(child, w);
    } else {
      stack.push({child, 0});
    }
  }
}

}  // namespace

void hash_type_stream(const Type& t, SipHasher13& h) {
  InterruptPoll poll;
  hash_type_stream(t, h, poll);
}

void hash_type_stream(const Type& t, SipHasher13& h, InterruptPoll& poll) {
  const Node* n = t.node();
  poll.step();
  StreamWriter w(h);
  w.u64_le(static_cast<std::uint64_t>(n->kind));
  if (n->kind == Type::Kind::Variable) {
    variable_value_stream(n, w);
  } else {
    application_children_stream(n, w, /*closing=*/true, poll);
  }
  w.flush();
}

std::uint64_t variable_hash(std::string_view name) {
  SipHasher13 h;
  h.write(name);
  h.write_u8(0xFF);
  return h.finish();
}

std::uint64_t application_hash(const Type& app) {
  InterruptPoll poll;
  SipHasher13 h;
  poll.step();
  StreamWriter w(h);
  application_children_stream(app.node(), w, /*closing=*/false, poll);
  w.flush();
  return h.finish();
}

}  // namespace velmora

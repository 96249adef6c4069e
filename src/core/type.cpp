#include "core/type.h"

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

bool type_eq(const Type& a, const Type& b) {
  std::vector<std::pair<const Node*, const Node*>> todo{{a.node(), b.node()}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x == y) continue;
    if (x->kind != y->kind) return false;
    if (x->kind == Type::Kind::Variable) {
      if (x->name != y->name) return false;
      continue;
    }
    todo.emplace_back(x->right.node(), y->right.node());
    todo.emplace_back(x->left.node(), y->left.node());  // popped first: left decides first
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

}  // namespace

void append_display(const Type& t, std::string& out) {
  const Node* root = t.node();
  if (root->kind == Type::Kind::Variable) {
    out += root->name;
    return;
  }
  std::vector<Frame> stack{{root, 0}};
  out += '(';
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      out += ')';
      stack.pop_back();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    if (f.stage == 1) out += " -> ";
    ++f.stage;
    if (child->kind == Type::Kind::Variable) {
      out += child->name;
    } else {
      out += '(';
      stack.push_back({child, 0});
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
  auto variable_digest = [&sha](const Node* n) {
    return sha.update("var:").update(n->name).finish();
  };
  const Node* root = t.node();
  if (root->kind == Type::Kind::Variable) return variable_digest(root);

  // Digests of shared subtrees are remembered for the length of this one
  // computation, so a tree whose nodes are reachable along many paths costs
  // one digest per distinct node; nothing outlives the call.
  std::unordered_map<const Node*, Digest> shared;
  std::vector<Digest> results;
  std::vector<Frame> stack{{root, 0}};
  std::string hex;
  hex.reserve(64);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      Digest right = results.back();
      results.pop_back();
      Digest left = results.back();
      results.pop_back();
      sha.update("app:");
      hex.clear();
      append_hex(left, hex);
      sha.update(hex).update(":");
      hex.clear();
      append_hex(right, hex);
      sha.update(hex);
      Digest d = sha.finish();
      if (f.n->rc.load(std::memory_order_relaxed) > 1) shared.emplace(f.n, d);
      results.push_back(d);
      stack.pop_back();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    ++f.stage;
    if (child->kind == Type::Kind::Variable) {
      results.push_back(variable_digest(child));
    } else if (auto it = shared.find(child); it != shared.end()) {
      results.push_back(it->second);
    } else {
      stack.push_back({child, 0});
    }
  }
  return results.back();
}

namespace {

void variable_value_stream(const Node* n, SipHasher13& h) {
  h.write(n->name);
  h.write_u8(0xFF);
  h.write_u64_le(0);
}

// Writes stream(child) for each child of `app` in turn, then, when `closing`
// is set, the application's own closing zero word.
void application_children_stream(const Node* app, SipHasher13& h, bool closing) {
  std::vector<Frame> stack{{app, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.stage == 2) {
      if (stack.size() > 1 || closing) h.write_u64_le(0);
      stack.pop_back();
      continue;
    }
    const Node* child = (f.stage == 0 ? f.n->left : f.n->right).node();
    ++f.stage;
    h.write_u64_le(static_cast<std::uint64_t>(child->kind));
    if (child->kind == Type::Kind::Variable) {
      variable_value_stream(child, h);
    } else {
      stack.push_back({child, 0});
    }
  }
}

}  // namespace

void hash_type_stream(const Type& t, SipHasher13& h) {
  const Node* n = t.node();
  h.write_u64_le(static_cast<std::uint64_t>(n->kind));
  if (n->kind == Type::Kind::Variable) {
    variable_value_stream(n, h);
  } else {
    application_children_stream(n, h, /*closing=*/true);
  }
}

std::uint64_t variable_hash(std::string_view name) {
  SipHasher13 h;
  h.write(name);
  h.write_u8(0xFF);
  return h.finish();
}

std::uint64_t application_hash(const Type& app) {
  SipHasher13 h;
  application_children_stream(app.node(), h, /*closing=*/false);
  return h.finish();
}

}  // namespace velmora

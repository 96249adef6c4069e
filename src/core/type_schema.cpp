// The schema matcher.
//
// Every text the matcher looks at is a slice of the one trimmed schema text,
// so the matcher works on string_views and builds no text of its own. The
// sub-schemas of capture groups and arrow sides are matched as if wrapped in
// "$" + part + "$"; that wrapped form is never built: `match_wrapped` below
// decides directly on the part what the wrapped text would decide.
//
// Nothing recurses on the input: pending sub-matches and capture stores sit
// on an explicit stack, popped in the order a depth-first matcher would run
// them (a group's nested captures before the group's own, left side of an
// arrow before the right), so the captures come out in the same order.
//
// Finding the first arrow at depth 0 is a scan from the start of a slice. A
// left side can be rescanned inside its own capture group, so for some deep
// inputs the scans add up to more than linear; once the scanned bytes pass a
// budget proportional to the text, the matcher builds a position index of
// the text's arrows, colons and parentheses and answers every later question
// with binary searches instead.
#include "core/type_schema.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/text.h"

namespace velmora {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Texts are trimmed by the White_Space set of core/text.h.
std::string_view trim(std::string_view s) { return trim_white_space(s); }

// name == "$" + part + "$", without building the right-hand side.
bool equals_wrapped(std::string_view name, std::string_view part) {
  return name.size() == part.size() + 2 && name.front() == '$' && name.back() == '$' &&
         name.substr(1, part.size()) == part;
}

// ---- Position index ----------------------------------------------------------

// Sorted positions of the markers in the text, and every arrow keyed by its
// paren depth from the start of the text. The depth counter of a scan that
// starts at `a` reads depth(i) - depth(a) at `i`, so the first depth-0 arrow
// of a slice starting at `a` is the first arrow at or after `a` whose depth
// equals depth(a).
class MarkerIndex {
 public:
  explicit MarkerIndex(std::string_view text) {
    std::ptrdiff_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      switch (text[i]) {
        case '(':
          opens_.push_back(i);
          ++depth;
          break;
        case ')':
          closes_.push_back(i);
          --depth;
          break;
        case ':':
          colons_.push_back(i);
          break;
        case '-':
          if (i + 1 < text.size() && text[i + 1] == '>') {
            arrows_.push_back(i);
            by_depth_.emplace_back(depth, i);
          }
          break;
        default:
          break;
      }
    }
    std::sort(by_depth_.begin(), by_depth_.end());
  }

  // Whether [a, b) holds a marker of the list; an arrow needs both its bytes inside.
  bool has_open(std::size_t a, std::size_t b) const { return first_at(opens_, a) < b; }
  bool has_colon(std::size_t a, std::size_t b) const { return first_at(colons_, a) < b; }
  bool has_arrow(std::size_t a, std::size_t b) const {
    const std::size_t i = first_at(arrows_, a);
    return i != npos && i + 1 < b;
  }

  // First ':' in [a, b), or npos.
  std::size_t colon(std::size_t a, std::size_t b) const {
    std::size_t i = first_at(colons_, a);
    return i < b ? i : npos;
  }

  // First arrow of [a, b) at depth 0 counted from a, or npos.
  std::size_t depth0_arrow(std::size_t a, std::size_t b) const {
    const std::ptrdiff_t d = depth_at(a);
    auto it = std::lower_bound(by_depth_.begin(), by_depth_.end(), std::pair<std::ptrdiff_t, std::size_t>{d, a});
    if (it == by_depth_.end() || it->first != d || it->second + 1 >= b) return npos;
    return it->second;
  }

 private:
  static std::size_t first_at(const std::vector<std::size_t>& v, std::size_t a) {
    auto it = std::lower_bound(v.begin(), v.end(), a);
    return it == v.end() ? npos : *it;
  }
  static std::ptrdiff_t count_before(const std::vector<std::size_t>& v, std::size_t a) {
    return std::lower_bound(v.begin(), v.end(), a) - v.begin();
  }
  // '(' minus ')' in [0, a).
  std::ptrdiff_t depth_at(std::size_t a) const { return count_before(opens_, a) - count_before(closes_, a); }

  std::vector<std::size_t> opens_, closes_, colons_, arrows_;
  std::vector<std::pair<std::ptrdiff_t, std::size_t>> by_depth_;
};

// ---- The matcher ---------------------------------------------------------------

// What a slice holds, for deciding between a named type, a literal name and
// an arrow without a depth-0 arrow.
struct Markers {
  bool arrow = false;
  bool colon = false;
  bool open = false;
};

class Matcher {
 public:
  Matcher(std::string_view text, Captures& captures, std::size_t budget)
      : text_(text), captures_(captures), budget_(budget) {}

  // The whole algorithm on the trimmed schema text `text_`.
  bool run(const Type& ty) {
    const std::string_view p = text_;
    // "$*$", named types, capture groups and "$"-wrapped arrows: the wrapped
    // cases all decide on the text between the two "$". A lone "$" has no
    // such pair and is compared as a literal name below.
    if (p.size() >= 2 && p.front() == '$' && p.back() == '$') return drain(p.substr(1, p.size() - 2), ty);

    // An arrow outside "$...$": one pair of enclosing parentheses is removed
    // first, whether or not they belong together.
    std::string_view q = p;
    if (q.size() >= 2 && q.front() == '(' && q.back() == ')') q = q.substr(1, q.size() - 2);
    const std::size_t arrow = depth0_arrow(q);
    if (arrow == npos) {
      // No depth-0 arrow: false when there is an arrow at all (the function
      // type case applies and fails), else the literal name comparison.
      if (markers(q).arrow) return false;
      return ty.is_variable() && ty.name() == p;
    }
    if (!ty.is_application()) return false;
    pending_.push_back({trim(q.substr(arrow + 2)), &ty.right(), Task::Match});
    return drain(trim(q.substr(0, arrow)), ty.left());
  }

 private:
  struct Task {
    enum Kind : unsigned char { Match, Store };
    std::string_view text;  // the part to match, or the capture name to store under
    const Type* ty;
    Kind kind;
  };

  // Matches `part` (as "$" + part + "$") against `ty`, then every pending task.
  bool drain(std::string_view part, const Type& ty) {
    if (!step(part, ty)) return false;
    while (!pending_.empty()) {
      Task t = pending_.back();
      pending_.pop_back();
      if (t.kind == Task::Store) {
        captures_.insert_or_assign(std::string(t.text), *t.ty);
      } else if (!step(t.text, *t.ty)) {
        return false;
      }
    }
    return true;
  }

  // Matches "$" + part + "$" against `ty` as far as it decides alone: a
  // capture group continues with its sub-schema (its store waits on the
  // stack), an arrow continues with its left side (the right side waits).
  // Returns false when this match fails; true means "everything pending
  // decides the rest".
  bool step(std::string_view part, const Type& type) {
    const Type* ty = &type;
    for (;;) {
      if (part == "*") return true;

      // "$(" ... ")$": a capture group. It contains "(", so it is never a
      // named type, and it is tested before the arrow case.
      if (part.size() >= 2 && part.front() == '(' && part.back() == ')') {
        const std::string_view inner = part.substr(1, part.size() - 2);
        const std::size_t colon = find_colon(inner);
        if (colon == npos) return false;
        pending_.push_back({trim(inner.substr(0, colon)), ty, Task::Store});
        part = trim(inner.substr(colon + 1));
        continue;
      }

      if (ty->is_variable()) {
        // A variable matches a named type or a literal name; it never
        // matches an arrow (with or without a depth-0 arrow), so no scan
        // for one is needed.
        const Markers m = markers(part);
        if (m.arrow) return false;
        if (!m.colon && !m.open) return ty->name() == part;
        return equals_wrapped(ty->name(), part);
      }

      // An application matches only through an arrow: a named type or a
      // literal name wants a variable, and a text with arrows but none at
      // depth 0 fails.
      const std::size_t arrow = depth0_arrow(part);
      if (arrow == npos) return false;
      pending_.push_back({trim(part.substr(arrow + 2)), &ty->right(), Task::Match});
      part = trim(part.substr(0, arrow));
      ty = &ty->left();
    }
  }

  // ---- questions about slices of text_, by scanning or through the index ----

  std::size_t offset(std::string_view s) const { return static_cast<std::size_t>(s.data() - text_.data()); }

  // Lets a direct scan of up to `n` bytes go ahead, or switches to the index
  // once the budget is spent.
  bool may_scan(std::size_t n) {
    if (index_) return false;
    if (n <= budget_) {
      budget_ -= n;
      return true;
    }
    index_ = std::make_unique<MarkerIndex>(text_);
    return false;
  }

  std::size_t depth0_arrow(std::string_view s) {
    if (may_scan(s.size())) {
      std::ptrdiff_t depth = 0;
      for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (c == '(') {
          ++depth;
        } else if (c == ')') {
          --depth;
        } else if (c == '-' && depth == 0 && s[i + 1] == '>') {
          // Refund what the scan did not need to look at.
          budget_ += s.size() - i - 1;
          return i;
        }
      }
      return npos;
    }
    const std::size_t a = offset(s);
    const std::size_t i = index_->depth0_arrow(a, a + s.size());
    return i == npos ? npos : i - a;
  }

  std::size_t find_colon(std::string_view s) {
    if (may_scan(s.size())) {
      const std::size_t i = s.find(':');
      if (i != npos) budget_ += s.size() - i - 1;
      return i;
    }
    const std::size_t a = offset(s);
    const std::size_t i = index_->colon(a, a + s.size());
    return i == npos ? npos : i - a;
  }

  Markers markers(std::string_view s) {
    if (may_scan(s.size())) {
      return {s.find("->") != npos, s.find(':') != npos, s.find('(') != npos};
    }
    const std::size_t a = offset(s), b = a + s.size();
    return {index_->has_arrow(a, b), index_->has_colon(a, b), index_->has_open(a, b)};
  }

  std::string_view text_;
  Captures& captures_;
  std::size_t budget_;
  std::unique_ptr<MarkerIndex> index_;
  std::vector<Task> pending_;
};

}  // namespace

bool TypeSchema::matches_type(const Type& ty) const {
  Captures captures;
  return matches_recursive(pattern, ty, captures);
}

// "$" part "$" decides on `part` alone (see Matcher::step): "*" matches
// everything; a part with no "->", ":" or "(" is a named type, which a
// variable of that name matches and an application never does (it has no
// arrow to match through).
PreparedSchema::PreparedSchema(const TypeSchema& schema) : form_(Form::General), text_(schema.pattern) {
  const std::string_view t = trim(schema.pattern);
  if (t.size() < 2 || t.front() != '$' || t.back() != '$') return;
  const std::string_view part = t.substr(1, t.size() - 2);
  if (part == "*") {
    form_ = Form::Any;
  } else if (part.find("->") == std::string_view::npos && part.find(':') == std::string_view::npos &&
             part.find('(') == std::string_view::npos) {
    form_ = Form::Name;
    text_ = part;
  }
}

bool PreparedSchema::matches(const Type& ty) const {
  switch (form_) {
    case Form::Any:
      return true;
    case Form::Name:
      return ty.is_variable() && ty.name() == text_;
    case Form::General:
      break;
  }
  Captures captures;
  return matches_recursive(text_, ty, captures);
}

bool matches_recursive(std::string_view schema, const Type& ty, Captures& captures) {
  const std::string_view text = trim(schema);
  // Enough for every scan of the usual schemas (a few passes over the text).
  return Matcher(text, captures, 4 * text.size() + 256).run(ty);
}

namespace detail {
bool matches_with_scan_budget(std::string_view schema, const Type& ty, Captures& captures, std::size_t budget) {
  return Matcher(trim(schema), captures, budget).run(ty);
}
}  // namespace detail

}  // namespace velmora

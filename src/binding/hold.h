// Holds: every instance of the module's classes carries one atomic word.
//   0            free
//   1 .. max-1   that many shared holds
//   all bits set one exclusive hold
// A call holds the instances it works on for its whole length; the guards
// below release on every path.
#pragma once

#include <Python.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace velmora {

using HoldWord = std::atomic<std::uintptr_t>;
inline constexpr std::uintptr_t kExclusiveHold = ~std::uintptr_t{0};

#ifdef Py_GIL_DISABLED
inline bool try_hold_shared(HoldWord& w) noexcept {
  std::uintptr_t cur = w.load(std::memory_order_relaxed);
  do {
    if (cur == kExclusiveHold || cur == kExclusiveHold - 1) return false;
  } while (!w.compare_exchange_weak(cur, cur + 1, std::memory_order_acquire, std::memory_order_relaxed));
  return true;
}

inline bool try_hold_exclusive(HoldWord& w) noexcept {
  std::uintptr_t expected = 0;
  return w.compare_exchange_strong(expected, kExclusiveHold, std::memory_order_acquire,
                                   std::memory_order_relaxed);
}

inline void release_shared(HoldWord& w) noexcept { w.fetch_sub(1, std::memory_order_release); }
#else
// With the interpreter lock, every hold is taken and released by the thread
// that holds the lock, and nothing between the read and the write below can
// give the lock up: plain reads and writes suffice. An atomic
// read-modify-write would fence every hold, and a scan takes one per node.
inline bool try_hold_shared(HoldWord& w) noexcept {
  const std::uintptr_t cur = w.load(std::memory_order_relaxed);
  if (cur == kExclusiveHold || cur == kExclusiveHold - 1) return false;
  w.store(cur + 1, std::memory_order_relaxed);
  return true;
}

inline bool try_hold_exclusive(HoldWord& w) noexcept {
  if (w.load(std::memory_order_relaxed) != 0) return false;
  w.store(kExclusiveHold, std::memory_order_relaxed);
  return true;
}

inline void release_shared(HoldWord& w) noexcept {
  w.store(w.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
#endif

// Raise RuntimeError "Already mutably borrowed" / "Already borrowed".
[[noreturn]] void raise_hold_conflict_shared();
[[noreturn]] void raise_hold_conflict_exclusive();

template <bool Exclusive>
class Hold {
 public:
  // Takes the hold or raises the conflict.
  explicit Hold(HoldWord& w) : w_(&w) {
    if (!acquire(w)) {
      if constexpr (Exclusive) {
        raise_hold_conflict_exclusive();
      } else {
        raise_hold_conflict_shared();
      }
    }
  }
  // Takes the hold if it can, without raising.
  static std::optional<Hold> try_take(HoldWord& w) noexcept {
    if (!acquire(w)) return std::nullopt;
    return Hold(&w);
  }

  Hold(Hold&& o) noexcept : w_(std::exchange(o.w_, nullptr)) {}
  Hold& operator=(Hold&&) = delete;
  Hold(const Hold&) = delete;
  ~Hold() {
    if (w_ == nullptr) return;
    if constexpr (Exclusive) {
      w_->store(0, std::memory_order_release);
    } else {
      release_shared(*w_);
    }
  }

 private:
  explicit Hold(HoldWord* w) noexcept : w_(w) {}
  static bool acquire(HoldWord& w) noexcept {
    if constexpr (Exclusive) {
      return try_hold_exclusive(w);
    } else {
      return try_hold_shared(w);
    }
  }
  HoldWord* w_;
};

using SharedHold = Hold<false>;
using ExclusiveHold = Hold<true>;

}  // namespace velmora

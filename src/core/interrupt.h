// Polling for an interruption from long native loops.
//
// Some operations can run for a very long time on valid input (the hash or
// display form of a type whose shared subtrees unfold exponentially, a scan
// of a huge graph, a huge parse). Their loops count their steps in an
// InterruptPoll, which every kInterval steps calls the one process-wide hook.
// The core knows nothing of who installs it: the Python module installs a
// check for pending signals that throws when a signal handler raised. With no
// hook installed (the C++ tests, the fuzzers) polling does nothing.
//
// A loop that polls must be exception-safe at the poll: the hook may throw.
// Never poll from a destructor or a noexcept function.
#pragma once

#include <cstdint>

namespace velmora {

using InterruptHook = void (*)();

// Installs `hook` (null removes it). Called once, at module start-up.
void set_interrupt_hook(InterruptHook hook) noexcept;

// Calls the installed hook, if any, now.
void poll_interrupt_now();

class InterruptPoll {
 public:
  static constexpr std::uint32_t kInterval = 1u << 14;

  // Counts one step; every kInterval-th step calls the hook.
  void step() {
    if (--left_ == 0) {
      left_ = kInterval;
      poll_interrupt_now();
    }
  }
  // Counts `n` steps at once (a loop that does a batch of work per step).
  void steps(std::uint32_t n) {
    if (n >= left_) {
      left_ = kInterval;
      poll_interrupt_now();
    } else {
      left_ -= n;
    }
  }

 private:
  std::uint32_t left_ = kInterval;
};

}  // namespace velmora

/*
 * Keeps the one process-wide hook that polling loops reach through poll_interrupt_now.
 */
#include "core/interrupt.h"

#include <atomic>

namespace velmora {
namespace {

std::atomic<InterruptHook> g_hook{nullptr};

}  // namespace

void set_interrupt_hook(InterruptHook hook) noexcept { g_hook.store(hook, std::memory_order_relaxed); }

void poll_interrupt_now() {
  // Loaded once, so a concurrent removal cannot null the pointer between test and call.
  if (InterruptHook hook = g_hook.load(std::memory_order_relaxed)) hook();
}

}  // namespace velmora

#include "binding/runtime.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "binding/frame.h"
#include "binding/messages.h"
#include "binding/ref.h"

namespace velmora {

thread_local int t_nesting __attribute__((tls_model("initial-exec"))) = 0;

namespace {

std::mutex g_deferred_mutex;
std::vector<PyObject*>* g_deferred = nullptr;  // never freed: lives with the process
// Whether g_deferred may hold something: every entry reads it, so the common
// case (nothing deferred) costs one load instead of a lock.
std::atomic<bool> g_has_deferred{false};

}  // namespace

int nesting_count() noexcept { return t_nesting; }

// Runs when a reference is dropped on a thread with no call of the module in
// progress: a value that holds references destroyed by native code outside
// any entry, which may not hold the interpreter lock. The reference waits in
// the list. Should the list not grow (memory exhausted), the reference is
// dropped now if this thread holds the lock, and otherwise kept for good: a
// leak of one object rather than the end of the process.
void defer_release(PyObject* p) noexcept {
  try {
    std::lock_guard<std::mutex> lock(g_deferred_mutex);
    if (g_deferred == nullptr) g_deferred = new std::vector<PyObject*>;
    g_deferred->push_back(p);
    g_has_deferred.store(true, std::memory_order_release);
  } catch (...) {
    if (PyGILState_Check()) Py_DECREF(p);
  }
}

void release_deferred() noexcept {
  if (!g_has_deferred.load(std::memory_order_acquire)) return;
  std::vector<PyObject*> pending;
  {
    std::lock_guard<std::mutex> lock(g_deferred_mutex);
    if (g_deferred == nullptr || g_deferred->empty()) return;
    pending.swap(*g_deferred);
    g_has_deferred.store(false, std::memory_order_relaxed);
  }
  for (PyObject* p : pending) Py_DECREF(p);
}

EntryScope::EntryScope() noexcept {
  ++t_nesting;
  release_deferred();
}

EntryScope::~EntryScope() { --t_nesting; }

Attach::Attach() {
  if (t_nesting > 0) {
    ++t_nesting;
    return;
  }
  if (Py_IsFinalizing()) fail_internal(msg::kFinalizing);
  state_ = PyGILState_Ensure();
  ensured_ = true;
  ++t_nesting;
  release_deferred();
}

Attach::~Attach() {
  --t_nesting;
  if (ensured_) PyGILState_Release(state_);
}

}  // namespace velmora

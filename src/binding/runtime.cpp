#include "binding/runtime.h"

#include <mutex>
#include <vector>

#include "binding/frame.h"
#include "binding/messages.h"
#include "binding/ref.h"

namespace velmora {

thread_local int t_nesting __attribute__((tls_model("initial-exec"))) = 0;

namespace {

std::mutex g_deferred_mutex;
std::vector<PyObject*>* g_deferred = nullptr;  // never freed: lives with the process

}  // namespace

int nesting_count() noexcept { return t_nesting; }

void defer_release(PyObject* p) noexcept {
  std::lock_guard<std::mutex> lock(g_deferred_mutex);
  if (g_deferred == nullptr) g_deferred = new std::vector<PyObject*>;
  g_deferred->push_back(p);
}

void release_deferred() noexcept {
  std::vector<PyObject*> pending;
  {
    std::lock_guard<std::mutex> lock(g_deferred_mutex);
    if (g_deferred == nullptr || g_deferred->empty()) return;
    pending.swap(*g_deferred);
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

// Ref: the one owning handle for a PyObject*. A raw PyObject* anywhere else
// in the module is borrowed.
#pragma once

#include <Python.h>

#include <utility>

namespace velmora {

// The calling thread's count of calls of the module in progress (see
// runtime.h). Initial-exec: read straight off the thread pointer, without a
// call into the dynamic loader, as every reference dropped reads it.
extern thread_local int t_nesting __attribute__((tls_model("initial-exec")));

// Drops a reference with no call of the module in progress on this thread:
// the release waits for the next entry (see runtime.h).
void defer_release(PyObject* p) noexcept;

// Drops one reference: at once inside a call, else deferred.
inline void release_reference(PyObject* p) noexcept {
  if (t_nesting > 0) {
    Py_DECREF(p);
  } else {
    defer_release(p);
  }
}

class Ref {
 public:
  Ref() noexcept = default;
  // Takes over a new reference (may be null).
  static Ref steal(PyObject* p) noexcept { return Ref(p); }
  // Takes a new reference to a borrowed pointer (may be null).
  static Ref borrow(PyObject* p) noexcept {
    Py_XINCREF(p);
    return Ref(p);
  }

  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }

  // A second owning handle to the same object.
  Ref clone() const noexcept { return borrow(p_); }

  PyObject* get() const noexcept { return p_; }
  // Gives the reference up to the caller (a new reference, e.g. a return value).
  PyObject* release() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept {
    if (PyObject* p = std::exchange(p_, nullptr)) release_reference(p);
  }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  explicit Ref(PyObject* p) noexcept : p_(p) {}
  PyObject* p_ = nullptr;
};

}  // namespace velmora

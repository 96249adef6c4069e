// Ref: the one owning handle for a PyObject*. A raw PyObject* anywhere else
// in the module is borrowed.
#pragma once

#include <Python.h>

#include <utility>

namespace velmora {

// Drops one reference. With no call of the module in progress on this
// thread the release is deferred to the next entry (see runtime.h).
void release_reference(PyObject* p) noexcept;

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

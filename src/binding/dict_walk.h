// The one way the module walks a Python dictionary entry by entry.
//
// The size is noted when the walk starts and compared before every step; a
// change of size, or an entry beyond the noted size (keys replaced at equal
// size), ends the call as an internal failure. Entries come in the
// dictionary's own order, as new references. A walk polls for an interrupt
// (Ctrl-C) every so often.
#pragma once

#include <Python.h>

#include "binding/ref.h"
#include "core/interrupt.h"

namespace velmora {

class DictWalk {
 public:
  // `dict` is borrowed; the walk keeps its own reference for its lifetime.
  explicit DictWalk(PyObject* dict);

  // The next entry; false once the walk is over.
  bool next(Ref& key, Ref& value) {
    PyObject* k = nullptr;
    if (!step(value, k)) return false;
    key = Ref::borrow(k);
    return true;
  }
  // The same for a walk that does not read the keys.
  bool next_value(Ref& value) {
    PyObject* k = nullptr;
    return step(value, k);
  }

 private:
  // The step itself; `key` is borrowed from the dictionary.
  bool step(Ref& value, PyObject*& key) {
    if (PyDict_GET_SIZE(dict_.get()) != size_ || remaining_ < 0) changed();
    poll_.step();
    PyObject* v = nullptr;
    if (!PyDict_Next(dict_.get(), &pos_, &key, &v)) return false;
    --remaining_;
    value = Ref::borrow(v);
    return true;
  }
  // Ends the call: the size or the keys changed.
  [[noreturn]] void changed() const;

  Ref dict_;
  Py_ssize_t size_;
  Py_ssize_t remaining_;
  Py_ssize_t pos_ = 0;
  InterruptPoll poll_;  // a walk of a huge dictionary can be interrupted
};

}  // namespace velmora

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
  bool next(Ref& key, Ref& value);
  // The same for a walk that does not read the keys.
  bool next_value(Ref& value);

 private:
  // The step itself; `key` is borrowed from the dictionary.
  bool next_value(Ref& value, PyObject*& key);

  Ref dict_;
  Py_ssize_t size_;
  Py_ssize_t remaining_;
  Py_ssize_t pos_ = 0;
  InterruptPoll poll_;  // a walk of a huge dictionary can be interrupted
};

}  // namespace velmora

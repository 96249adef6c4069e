// The one way the module walks a Python dictionary entry by entry.
//
// The size is noted when the walk starts and compared before every step; a
// change of size, or an entry beyond the noted size (keys replaced at equal
// size), ends the call as an internal failure. Entries come in the
// dictionary's own order, as new references.
#pragma once

#include <Python.h>

#include "binding/ref.h"

namespace velmora {

class DictWalk {
 public:
  // `dict` is borrowed; the walk keeps its own reference for its lifetime.
  explicit DictWalk(PyObject* dict);

  // The next entry; false once the walk is over.
  bool next(Ref& key, Ref& value);

 private:
  Ref dict_;
  Py_ssize_t size_;
  Py_ssize_t remaining_;
  Py_ssize_t pos_ = 0;
};

}  // namespace velmora

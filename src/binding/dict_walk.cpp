/*
 * Sets up a dictionary walk and ends it with a message that tells how the dictionary changed.
 */
#include "binding/dict_walk.h"

#include "binding/frame.h"
#include "binding/messages.h"

namespace velmora {

DictWalk::DictWalk(PyObject* dict)
    : dict_(Ref::borrow(dict)), size_(PyDict_GET_SIZE(dict)), remaining_(size_) {}

void DictWalk::changed() const {
  if (PyDict_GET_SIZE(dict_.get()) != size_) fail_internal(msg::kDictChangedSize);
  // Equal size means keys were replaced.
  fail_internal(msg::kDictKeysChanged);
}

}  // namespace velmora

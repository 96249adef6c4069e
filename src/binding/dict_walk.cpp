#include "binding/dict_walk.h"

#include "binding/frame.h"
#include "binding/messages.h"

namespace velmora {

DictWalk::DictWalk(PyObject* dict)
    : dict_(Ref::borrow(dict)), size_(PyDict_GET_SIZE(dict)), remaining_(size_) {}

bool DictWalk::next(Ref& key, Ref& value) {
  if (PyDict_GET_SIZE(dict_.get()) != size_) fail_internal(msg::kDictChangedSize);
  if (remaining_ < 0) fail_internal(msg::kDictKeysChanged);
  PyObject* k = nullptr;
  PyObject* v = nullptr;
  if (!PyDict_Next(dict_.get(), &pos_, &k, &v)) return false;
  --remaining_;
  key = Ref::borrow(k);
  value = Ref::borrow(v);
  return true;
}

}  // namespace velmora

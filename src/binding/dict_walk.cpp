#include "binding/dict_walk.h"

#include "binding/frame.h"
#include "binding/messages.h"

namespace velmora {

DictWalk::DictWalk(PyObject* dict)
    : dict_(Ref::borrow(dict)), size_(PyDict_GET_SIZE(dict)), remaining_(size_) {}

bool DictWalk::next(Ref& key, Ref& value) {
  PyObject* k = nullptr;
  if (!next_value(value, k)) return false;
  key = Ref::borrow(k);
  return true;
}

bool DictWalk::next_value(Ref& value) {
  PyObject* k = nullptr;
  return next_value(value, k);
}

bool DictWalk::next_value(Ref& value, PyObject*& key) {
  if (PyDict_GET_SIZE(dict_.get()) != size_) fail_internal(msg::kDictChangedSize);
  if (remaining_ < 0) fail_internal(msg::kDictKeysChanged);
  poll_.step();
  PyObject* v = nullptr;
  if (!PyDict_Next(dict_.get(), &pos_, &key, &v)) return false;
  --remaining_;
  value = Ref::borrow(v);
  return true;
}

}  // namespace velmora

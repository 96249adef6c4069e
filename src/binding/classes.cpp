/*
 * Builds the Python class objects on demand from their descriptions, and words the cast and hold
 * errors. The first request for a class stores its object in g_types, and later requests return
 * that same pointer, which type checks depend on. One maker reports failure as null with a Python
 * exception set; the other ends the call instead.
 */
#include "binding/classes.h"

#include <string>
#include <vector>

#include "binding/messages.h"

namespace velmora {

PyTypeObject* g_types[kClassCount] = {};  // strong references, live with the process

PyTypeObject* make_type_object(ClassId id) noexcept {
  const int index = static_cast<int>(id);
  if (g_types[index] != nullptr) return g_types[index];
  const ClassDesc* d = class_desc(id);
  if (d == nullptr) {
    PyErr_SetString(PyExc_SystemError, msg::kClassNotInBuild);
    return nullptr;
  }
  std::vector<PyType_Slot> slots;
  if (d->doc != nullptr && d->doc[0] != '\0') slots.push_back({Py_tp_doc, const_cast<char*>(d->doc)});
  slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(d->dealloc)});
  if (d->methods != nullptr) slots.push_back({Py_tp_methods, d->methods});
  if (d->getsets != nullptr) slots.push_back({Py_tp_getset, d->getsets});
  for (PyType_Slot* s = d->slots; s != nullptr && s->slot != 0; ++s) slots.push_back(*s);
  // PyType_FromSpec reads up to this zero entry, so it must come last.
  slots.push_back({0, nullptr});

  std::string full_name = std::string("builtins.") + d->name;
  // The flags leave out garbage collection, and wrap_new depends on that: it allocates instances
  // with plain PyObject_Malloc, without room for a collector header.
  PyType_Spec spec{full_name.c_str(), d->basicsize, 0, Py_TPFLAGS_DEFAULT, slots.data()};
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) return nullptr;
  // Another thread may have made it meanwhile: the first one stored wins.
  if (g_types[index] == nullptr) {
    g_types[index] = reinterpret_cast<PyTypeObject*>(type);
  } else {
    Py_DECREF(type);
  }
  return g_types[index];
}

PyTypeObject* make_type_object_or_fail(ClassId id) {
  PyTypeObject* t = make_type_object(id);
  if (t == nullptr) {
    // Reports and clears the pending Python exception before the internal failure is raised.
    PyErr_WriteUnraisable(nullptr);
    const ClassDesc* d = class_desc(id);
    fail_internal(std::string(msg::kTypeObjectFailedOpen) + (d ? d->name : msg::kUnknownClassName) +
                  msg::kTypeObjectFailedClose);
  }
  return t;
}

std::string cast_message(PyObject* obj, std::string_view target) {
  std::string type_name = msg::kUnknownTypeName;
  if (obj != nullptr) {
    if (Ref qual = Ref::steal(PyType_GetQualName(Py_TYPE(obj)))) {
      Py_ssize_t n = 0;
      // Copies the text, because the buffer belongs to `qual`, which is released when this block
      // ends.
      if (const char* s = PyUnicode_AsUTF8AndSize(qual.get(), &n)) type_name.assign(s, static_cast<std::size_t>(n));
    }
    // A failed name lookup only leaves the fallback name; its exception must not linger.
    PyErr_Clear();
  }
  std::string m = msg::kCastOpen + type_name + msg::kCastMiddle;
  m += target;
  m += msg::kCastClose;
  return m;
}

void raise_cast_error(PyObject* obj, std::string_view target) { raise_type_error(cast_message(obj, target)); }

void raise_hold_conflict_shared() { raise_runtime_error(msg::kAlreadyMutablyBorrowed); }
void raise_hold_conflict_exclusive() { raise_runtime_error(msg::kAlreadyBorrowed); }

}  // namespace velmora

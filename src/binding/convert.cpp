/*
 * Turns Python arguments into C++ values in two styles: strict converters end in raise_cast_error
 * or throw_pending, while the `_or_none` ones answer bad input with nullopt. Text goes through
 * text_view, whose view to_text copies; to_opt_text and to_texts build on that copy. When a strict
 * converter run through `arg` throws PyErrSet, add_argument_prefix rewrites the exception, so it
 * must run while that exception is still pending.
 */
#include "binding/convert.h"

#include <cstring>

#include "binding/classes.h"
#include "binding/messages.h"

namespace velmora {

std::string_view text_view(PyObject* o) {
  if (o == nullptr || !PyUnicode_Check(o)) raise_cast_error(o, msg::kTargetStr);
  // An ASCII str is its own UTF-8: the text the conversion would give.
  if (PyUnicode_IS_COMPACT_ASCII(o)) {
    // The explicit length keeps embedded NUL characters: "a\0b" gives a view of 3 bytes.
    return {static_cast<const char*>(PyUnicode_DATA(o)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(o))};
  }
  Py_ssize_t n = 0;
  // The UTF-8 buffer is cached inside the str object, so the view needs no owner besides `o`. A
  // lone surrogate has no UTF-8 form and gives null.
  const char* s = PyUnicode_AsUTF8AndSize(o, &n);
  if (s == nullptr) throw_pending();
  return {s, static_cast<std::size_t>(n)};
}

std::string to_text(PyObject* o) { return std::string(text_view(o)); }

std::optional<std::string> to_text_or_none(PyObject* o) {
  if (o == nullptr || !PyUnicode_Check(o)) return std::nullopt;
  Py_ssize_t n = 0;
  const char* s = PyUnicode_AsUTF8AndSize(o, &n);
  if (s == nullptr) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string(s, static_cast<std::size_t>(n));
}

std::optional<TypeSchema> to_schema_or_none(PyObject* o) {
  if (o == nullptr) return std::nullopt;
  if (PyUnicode_Check(o)) {
    std::optional<std::string> text = to_text_or_none(o);
    if (!text) return std::nullopt;
    return TypeSchema{std::move(*text)};
  }
  if (!is_instance<TypeSchema>(o)) return std::nullopt;
  // `held` must outlive the copy of the pattern below; an instance that cannot be held gives no
  // schema.
  auto held = try_cast_held<TypeSchema>(o);
  if (!held) return std::nullopt;
  return TypeSchema{(*held)->pattern};
}

std::optional<std::string> to_opt_text(PyObject* o) {
  if (is_absent(o)) return std::nullopt;
  return to_text(o);
}

namespace {

// A numpy boolean scalar: its type's module is "numpy" and its name "bool_"
// or "bool".
bool is_numpy_bool_type(PyTypeObject* tp) {
  Ref module = Ref::steal(PyType_GetModuleName(tp));
  Ref name = Ref::steal(PyType_GetName(tp));
  if (!module || !name) {
    PyErr_Clear();
    return false;
  }
  return PyUnicode_Check(module.get()) && PyUnicode_CompareWithASCIIString(module.get(), "numpy") == 0 &&
         PyUnicode_Check(name.get()) &&
         (PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0 ||
          PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0);
}

}  // namespace

bool to_bool(PyObject* o) {
  if (o == Py_True) return true;
  if (o == Py_False) return false;
  if (o != nullptr && is_numpy_bool_type(Py_TYPE(o))) {
    PyTypeObject* tp = Py_TYPE(o);
    // The type was matched by name alone, so its truth value is read through the slot, without
    // numpy's headers.
    auto slot = reinterpret_cast<inquiry>(PyType_GetSlot(tp, Py_nb_bool));
    if (slot == nullptr) {
      PyErr_Clear();
      Ref type_text = checked(PyObject_Str(reinterpret_cast<PyObject*>(tp)));
      std::string m = msg::kNoBoolOpen;
      m += text_view(type_text.get());
      m += msg::kNoBoolClose;
      raise_type_error(m);
    }
    int r = slot(o);
    if (r < 0) throw_pending();
    return r != 0;
  }
  raise_cast_error(o, msg::kTargetBool);
}

std::uint64_t to_u64(PyObject* o) {
  // Declared outside the branch so that the int made by PyNumber_Index stays alive until it has
  // been read.
  Ref index;
  PyObject* number = o;
  if (!PyLong_Check(o)) {
    index = checked(PyNumber_Index(o));
    number = index.get();
  }
  unsigned long long v = PyLong_AsUnsignedLongLong(number);
  // The error value is also a valid result: 18446744073709551615 converts to the same bits, so
  // only a pending exception tells failure apart.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_pending();
  return v;
}

PyObject* to_dict(PyObject* o) {
  if (o == nullptr || !PyDict_Check(o)) raise_cast_error(o, msg::kTargetDict);
  return o;
}

PyObject* to_opt_dict(PyObject* o) { return is_absent(o) ? nullptr : to_dict(o); }

std::vector<std::string> to_texts(std::span<PyObject* const> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (PyObject* item : items) out.push_back(to_text(item));
  return out;
}

void add_argument_prefix(const char* name) noexcept {
  // Compares the type by identity, so subclasses of TypeError keep their own message, and with
  // nothing pending this returns too.
  if (PyErr_Occurred() != PyExc_TypeError) return;
  Ref first = Ref::steal(PyErr_GetRaisedException());
  Ref text = Ref::steal(PyObject_Str(first.get()));
  Ref message = text ? Ref::steal(PyUnicode_FromFormat(msg::kArgumentPrefixFormat, name, text.get())) : Ref();
  // Each step runs only if the one before it succeeded, so a single test of `replaced` covers them
  // all.
  Ref replaced = message ? Ref::steal(PyObject_CallOneArg(PyExc_TypeError, message.get())) : Ref();
  if (!replaced) {
    // The new message could not be made: the first exception stands.
    PyErr_Clear();
    PyErr_SetRaisedException(first.release());
    return;
  }
  PyException_SetCause(replaced.get(), PyException_GetCause(first.get()));  // steals the new cause reference
  PyErr_SetRaisedException(replaced.release());
}

}  // namespace velmora

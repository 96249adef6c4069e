// Member functions shared by several classes, generated from the value type
// and a plain function over it: text slots and methods, text fields with
// their setter, and value comparison.
#pragma once

#include <Python.h>

#include <optional>
#include <string>

#include "binding/classes.h"
#include "binding/convert.h"
#include "binding/frame.h"
#include "binding/messages.h"

namespace velmora {

// str, repr (and any slot that shows the value as text), under a shared hold.
template <class T, std::string (*Show)(const T&)>
PyObject* text_slot(PyObject* self) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<T>(self);
    return make_str(Show(as_instance<T>(self)->value)).release();
  });
}

// A METH_NOARGS method that returns text, e.g. uid().
template <class T, std::string (*Show)(const T&)>
PyObject* text_method(PyObject* self, PyObject*) {
  return text_slot<T, Show>(self);
}

// A getter that hands out a Python object made from (or held by) the value.
template <class T, Ref (*Make)(const T&)>
PyObject* object_getter(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<T>(self);
    return Make(as_instance<T>(self)->value).release();
  });
}

// The getter of a stored optional text field: a str, or None.
template <class T, std::optional<std::string> T::*Field>
PyObject* opt_text_field_get(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&]() -> PyObject* {
    auto hold = hold_shared<T>(self);
    const auto& text = as_instance<T>(self)->value.*Field;
    if (!text) Py_RETURN_NONE;
    return make_str(*text).release();
  });
}

// The getter of a stored text field.
template <class T, std::string T::*Field>
PyObject* text_field_get(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<T>(self);
    return make_str(as_instance<T>(self)->value.*Field).release();
  });
}

// The setter of a text field: deletion refused, the value converted as text
// (prefix: the property's name), then the field replaced under an exclusive hold.
template <class T, std::string T::*Field, const char* Name>
int text_field_set(PyObject* self, PyObject* value, void*) {
  return frame<int>(-1, [&] {
    if (value == nullptr) raise(PyExc_AttributeError, msg::kCantDeleteAttribute);
    std::string text = arg(Name, to_text, value);
    auto hold = hold_exclusive<T>(self);
    as_instance<T>(self)->value.*Field = std::move(text);
    return 0;
  });
}

// The value type that an equality function compares.
template <class F>
struct EqualityOperand;
template <class T>
struct EqualityOperand<bool (*)(const T&, const T&)> {
  using type = T;
};

// Rich comparison by value, from the equality function of the class's value
// type (which also tells the class): == compares when `other` is of the same
// class and both can be held shared (else NotImplemented, no error); !=
// negates the interpreter's ==; orderings answer NotImplemented.
template <auto Equal>
PyObject* value_richcompare(PyObject* self, PyObject* other, int op) {
  using T = typename EqualityOperand<decltype(Equal)>::type;
  return frame<PyObject*>(nullptr, [&]() -> PyObject* {
    if (op == Py_NE) {
      Ref eq = checked(PyObject_RichCompare(self, other, Py_EQ));
      const int truth = checked_status(PyObject_IsTrue(eq.get()));
      return Py_NewRef(truth ? Py_False : Py_True);
    }
    if (op != Py_EQ) Py_RETURN_NOTIMPLEMENTED;
    auto me = try_cast_held<T>(self);
    if (!me) Py_RETURN_NOTIMPLEMENTED;
    auto them = try_cast_held<T>(other);
    if (!them) Py_RETURN_NOTIMPLEMENTED;
    return Py_NewRef(Equal(**me, **them) ? Py_True : Py_False);
  });
}

inline constexpr char kNameProperty[] = "name";

}  // namespace velmora

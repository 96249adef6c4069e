// Variable and Application.
#include "types.h"

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/hold.h"
#include "binding/members.h"
#include "binding/messages.h"
#include "core/digest.h"

namespace velmora {
namespace {

using VariableObject = Instance<VariableValue>;
using ApplicationObject = Instance<Type>;

const VariableValue& variable_of(PyObject* self) { return as_instance<VariableValue>(self)->value; }
// An Instance<Type> holds only applications: application_new builds one, and type_to_python sends
// variables to the other class. The left and right getters and the repr rely on this.
const Type& application_of(PyObject* self) { return as_instance<Type>(self)->value; }

// Rich comparison of the type classes. == answers when `other` is an instance
// of the same class and both instances can be held shared, else
// NotImplemented with no error; != is the negation of the interpreter's ==;
// orderings answer NotImplemented.
//
// The slot only ever runs with `self` an instance of its own class (the
// interpreter and the slot wrappers see to that), and neither class can be
// subclassed, so `other` is an instance of the class exactly when its type is
// that of `self`: the == path needs no class look-up and no check of `self`,
// and takes its two holds in place.
template <class T, bool (*Equal)(const T&, const T&)>
PyObject* type_richcompare(PyObject* self, PyObject* other, int op) {
  return frame<PyObject*>(nullptr, [&]() -> PyObject* {
    if (op == Py_EQ) {
      // Comparing a Variable with an Application ends here. Python then tries the other operand
      // and at last falls back to identity, which gives False.
      if (Py_TYPE(other) != Py_TYPE(self)) Py_RETURN_NOTIMPLEMENTED;
      auto* me = as_instance<T>(self);
      auto* them = as_instance<T>(other);
      // Shared holds can coexist, so `a == a` takes two on one object. An object held exclusively
      // is not waited for. Both holds last until Equal has returned, because it reads the values
      // by reference.
      auto my_hold = SharedHold::try_take(me->hold);
      if (!my_hold) Py_RETURN_NOTIMPLEMENTED;
      auto their_hold = SharedHold::try_take(them->hold);
      if (!their_hold) Py_RETURN_NOTIMPLEMENTED;
      return Py_NewRef(Equal(me->value, them->value) ? Py_True : Py_False);
    }
    if (op == Py_NE) {
      // This runs the full == protocol, with the reflected call and the identity fallback, so !=
      // gives a real answer where the slot alone would say NotImplemented. For `Variable("A") !=
      // 3`, == ends as False and the result is True.
      Ref eq = checked(PyObject_RichCompare(self, other, Py_EQ));
      // The other operand's own __eq__ may have answered with something that is not a bool, so its
      // truth is asked for, and that can fail as well.
      const int truth = checked_status(PyObject_IsTrue(eq.get()));
      return Py_NewRef(truth ? Py_False : Py_True);
    }
    Py_RETURN_NOTIMPLEMENTED;
  });
}

// ---- Variable --------------------------------------------------------------

PyObject* variable_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kVariableNew, args, kwargs);
    std::string name = arg("name", to_text, a[0]);
    return wrap_new(cls, VariableValue{std::move(name)}).release();
  });
}

// The digest covers the prefix and the name as one text, "var:A" for the name A. Changing the
// prefix would change the uid of every Variable.
std::string variable_uid(const VariableValue& v) { return sha256_hex("var:" + v.name); }
std::string variable_str(const VariableValue& v) { return v.name; }
// The name goes in verbatim, without escaping.
std::string variable_repr(const VariableValue& v) { return "Variable(\"" + v.name + "\")"; }
bool variable_eq(const VariableValue& a, const VariableValue& b) { return a.name == b.name; }

Py_hash_t variable_hash_slot(PyObject* self) {
  // A hash slot returns -1 only to report an error. to_python_hash turns a computed -1 into -2, so
  // a valid hash is never taken for a failure.
  return frame<Py_hash_t>(-1, [&] {
    auto hold = hold_shared<VariableValue>(self);
    // The hash is computed from the current name, which is also what == compares, so equal
    // Variables hash alike, also after a rename.
    return static_cast<Py_hash_t>(to_python_hash(variable_hash(variable_of(self).name)));
  });
}

PyMethodDef variable_methods[] = {
    {"uid", text_method<VariableValue, variable_uid>, METH_NOARGS,
     "uid($self)\n--\n\nReturns a unique identifier for this type: the SHA-256 digest of its name, "
     "as 64 hexadecimal characters."},
    {nullptr, nullptr, 0, nullptr},
};

// Renaming a Variable does not reach types built from it earlier, since python_to_type copied the
// name. After f = Application(a, b) and a.name = "X", f still prints (A -> B).
PyGetSetDef variable_getsets[] = {
    {"name", text_field_get<VariableValue, &VariableValue::name>,
     text_field_set<VariableValue, &VariableValue::name, kNameProperty>, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The hash and comparison slots belong together: a class that defines comparison without a hash
// becomes unhashable in Python. str gives the bare name, such as Person, and repr gives
// Variable("Person").
PyType_Slot variable_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(variable_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<VariableValue, variable_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<VariableValue, variable_repr>)},
    {Py_tp_hash, reinterpret_cast<void*>(variable_hash_slot)},
    {Py_tp_richcompare, reinterpret_cast<void*>(type_richcompare<VariableValue, variable_eq>)},
    {0, nullptr},
};

constexpr const char kVariableDoc[] =
    "Variable(name)\n--\n\n"
    "An atomic type variable, the basic building block of the type system.\n\n"
    "Examples:\n"
    "    >>> a = Variable(\"A\")\n"
    "    >>> person = Variable(\"Person\")\n"
    "    >>> print(person)\n"
    "    Person\n\n"
    "Fields:\n"
    "    name: the name of the type variable";

// ---- Application -----------------------------------------------------------

PyObject* application_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kApplicationNew, args, kwargs);
    // Left is converted before right, so it is the one that fails first when both are wrong. The
    // error text is the same for either side and names no argument.
    Type left = python_to_type(a[0]);
    Type right = python_to_type(a[1]);
    return wrap_new(cls, Type::make_application(std::move(left), std::move(right))).release();
  });
}

PyObject* application_get_left(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<Type>(self);
    // Each read builds a new object: `f.left == f.left` is True but `f.left is f.left` is False.
    // Setting the name of the returned Variable does not change this application.
    return type_to_python(application_of(self).left()).release();
  });
}

PyObject* application_get_right(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<Type>(self);
    return type_to_python(application_of(self).right()).release();
  });
}

// The children are written in display form, not as their own reprs. For ((A -> B) -> C) the result
// is Application((A -> B), C).
std::string application_repr(const Type& t) {
  InterruptPoll poll;  // one count for both walks
  std::string s = "Application(";
  append_display(t.left(), s, poll);
  s += ", ";
  append_display(t.right(), s, poll);
  s += ')';
  return s;
}

// Left types equal, then right types equal: for two applications that is
// exactly their structural equality, and one walk over both pairs of
// children lets subtrees shared between the left and the right side be
// compared once.
bool application_eq(const Type& a, const Type& b) { return type_eq(a, b); }

// The walk can be ended by an exception from the interrupt hook, and the slot then returns -1 with
// the Python error set.
Py_hash_t application_hash_slot(PyObject* self) {
  return frame<Py_hash_t>(-1, [&] {
    auto hold = hold_shared<Type>(self);
    return static_cast<Py_hash_t>(to_python_hash(application_hash(application_of(self))));
  });
}

PyMethodDef application_methods[] = {
    {"uid", text_method<Type, type_uid>, METH_NOARGS,
     "uid($self)\n--\n\nReturns a unique identifier for this type: the SHA-256 digest built from the "
     "uids of its left and right types, as 64 hexadecimal characters."},
    {nullptr, nullptr, 0, nullptr},
};

// Neither side has a setter, so unlike a Variable, an Application cannot be changed through its
// fields.
PyGetSetDef application_getsets[] = {
    {"left", application_get_left, nullptr, "Returns the input (left) type as a Python object.", nullptr},
    {"right", application_get_right, nullptr, "Returns the output (right) type as a Python object.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// str is the arrow notation, (A -> B), while repr is Application(A, B).
PyType_Slot application_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(application_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<Type, display>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<Type, application_repr>)},
    {Py_tp_hash, reinterpret_cast<void*>(application_hash_slot)},
    {Py_tp_richcompare, reinterpret_cast<void*>(type_richcompare<Type, application_eq>)},
    {0, nullptr},
};

constexpr const char kApplicationDoc[] =
    "Application(left, right)\n--\n\n"
    "A function type from `left` (the input type) to `right` (the output type),\n"
    "written (A -> B). Applications nest into higher-order function types.\n\n"
    "Examples:\n"
    "    >>> a, b, c = Variable(\"A\"), Variable(\"B\"), Variable(\"C\")\n"
    "    >>> print(Application(a, b))\n"
    "    (A -> B)\n"
    "    >>> print(Application(Application(a, b), c))\n"
    "    ((A -> B) -> C)\n\n"
    "Fields (read through getters):\n"
    "    left: the input type\n"
    "    right: the output type";

}  // namespace

// sizeof and dealloc must both be for VariableValue, the type that variable_new stores.
const ClassDesc kVariableClass{ClassId::Variable,           "Variable",       kVariableDoc,
                               sizeof(VariableObject),      dealloc<VariableValue>,
                               variable_slots,              variable_methods, variable_getsets};

const ClassDesc kApplicationClass{ClassId::Application,        "Application",       kApplicationDoc,
                                  sizeof(ApplicationObject),   dealloc<Type>,
                                  application_slots,           application_methods, application_getsets};

Type python_to_type(PyObject* obj) {
  // The cast gives nothing both for another class and for a Variable that is held exclusively; the
  // next check tells the two apart.
  if (auto v = try_cast_held<VariableValue>(obj)) return Type::make_variable((*v)->name);
  // A Variable that could not be held is refused at once and not tried as an Application. The null
  // test keeps is_instance from being called on a null pointer.
  if (obj != nullptr && is_instance<VariableValue>(obj)) raise_type_error(msg::kExpectedType);
  // `a` is a held pointer, so the two stars reach the Type itself, which is copied into the result
  // before the hold ends.
  if (auto a = try_cast_held<Type>(obj)) return **a;
  raise_type_error(msg::kExpectedType);
}

Ref type_to_python(const Type& t) {
  // This choice keeps variables out of Application objects. Going through python_to_type and back
  // gives an equal type but a new Python object.
  if (t.is_variable()) return new_instance(VariableValue{t.name()});
  return new_instance(Type(t));
}

}  // namespace velmora

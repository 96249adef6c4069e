// Term: typed terms and term application.
#include "term.h"

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/members.h"
#include "binding/messages.h"
#include "types.h"

namespace velmora {
namespace {

using TermObject = Instance<Term>;

// The reference points into the Python object itself, so each caller here takes a shared hold
// before using it and keeps that hold while it reads.
const Term& term_of(PyObject* self) { return as_instance<Term>(self)->value; }

// The name is converted before the type, so when both arguments are bad the error is about the
// name.
PyObject* term_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kTermNew, args, kwargs);
    std::string name = arg("name", to_text, a[0]);
    return wrap_new(cls, new_term(std::move(name), a[1])).release();
  });
}

PyObject* term_get_type(PyObject* self, void*) {
  return frame<PyObject*>(nullptr, [&] {
    auto hold = hold_shared<Term>(self);
    return type_to_python(term_of(self).type).release();
  });
}

// Term application: (A -> B) applied to a term of type A gives "(f x)" of type B.
PyObject* term_call(PyObject* self, PyObject* args, PyObject* kwargs) {
  // Works by comparing the argument's type with the left side of the function type, then building
  // a new term typed by the right side. Neither input term is changed. With f of type (A -> B) and
  // x of type A, the result is named "(f x)" and has type B.
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kTermCall, args, kwargs);
    auto hold = hold_shared<Term>(self);
    auto other = arg("other", cast_held<Term>, a[0]);
    const Term& f = term_of(self);
    InterruptPoll poll;  // one count for the comparison and the texts of its error
    auto shown = [&poll](const Type& t) {
      std::string s;
      append_display(t, s, poll);
      return s;
    };
    // This test must come before left() and right() are used, because a variable has no two sides
    // to read.
    if (f.type.is_variable()) {
      raise(VelmoraError::TypeMismatch{msg::kExpectedFunctionType, shown(f.type), msg::kInTermApplication});
    }
    // The error gives the expected type first and the actual one second, as in the raise above.
    if (!type_eq(other->type, f.type.left(), poll)) {
      raise(VelmoraError::TypeMismatch{shown(f.type.left()), shown(other->type), msg::kInFunctionApplication});
    }
    // new_term takes a Python object, so the result type makes a round trip through one. The local
    // reference keeps that object alive during the call.
    Ref output = type_to_python(f.type.right());
    Term result = new_term("(" + f.name + " " + other->name + ")", output.get());
    return new_instance(std::move(result)).release();
  });
}

// Python takes -1 from a hash slot to mean that an exception is set, hence the failure value given
// to frame.
Py_hash_t term_hash_slot(PyObject* self) {
  return frame<Py_hash_t>(-1, [&] {
    auto hold = hold_shared<Term>(self);
    return static_cast<Py_hash_t>(to_python_hash(term_hash(term_of(self))));
  });
}

PyMethodDef term_methods[] = {
    {"uid", text_method<Term, term_uid>, METH_NOARGS,
     "uid($self)\n--\n\nReturns a unique identifier for this term: the SHA-256 digest built from its "
     "name and the uid of its type, as 64 hexadecimal characters."},
    {nullptr, nullptr, 0, nullptr},
};

// The null setter makes type read-only from Python, while name can be assigned.
PyGetSetDef term_getsets[] = {
    {"name", text_field_get<Term, &Term::name>, text_field_set<Term, &Term::name, kNameProperty>, "", nullptr},
    {"type", term_get_type, nullptr, "Returns the term's type as a Python object, a Variable or an Application.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Hash and comparison belong together: Python makes a type unhashable if it defines comparison
// alone, and terms that compare equal must hash equal.
PyType_Slot term_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(term_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<Term, term_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<Term, term_repr>)},
    {Py_tp_call, reinterpret_cast<void*>(term_call)},
    {Py_tp_hash, reinterpret_cast<void*>(term_hash_slot)},
    {Py_tp_richcompare, reinterpret_cast<void*>(value_richcompare<term_eq>)},
    {0, nullptr},
};

constexpr const char kTermDoc[] =
    "Term(name, type)\n--\n\n"
    "A typed term: a name and a type. A term whose type is the function type\n"
    "(A -> B), applied to a term of type A, gives a term of type B.\n\n"
    "Examples:\n"
    "    >>> A, B = Variable(\"A\"), Variable(\"B\")\n"
    "    >>> f = Term(\"f\", Application(A, B))\n"
    "    >>> x = Term(\"x\", A)\n"
    "    >>> print(f(x))\n"
    "    (f x):B\n\n"
    "Fields:\n"
    "    name: the term's name\n"
    "    type: the term's type";

}  // namespace

const ClassDesc kTermClass{ClassId::Term, "Term",       kTermDoc,    sizeof(TermObject),
                           dealloc<Term>, term_slots,   term_methods, term_getsets};

// The caller keeps its reference to type_obj, which is only read here.
Term new_term(std::string name, PyObject* type_obj) {
  Attach attach;
  return Term{std::move(name), python_to_type(type_obj)};
}

// Copies both fields, so the result stays usable after the hold on the Python object ends.
Term extract_term(PyObject* obj) {
  auto held = cast_held<Term>(obj);
  return Term{held->name, held->type};
}

Ref term_to_python(Term t) { return new_instance(std::move(t)); }

}  // namespace velmora

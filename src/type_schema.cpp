// TypeSchema: pattern texts over types, with matching and capture.
#include "type_schema.h"

#include <string>

#include "binding/args.h"
#include "binding/calls.h"
#include "binding/convert.h"
#include "binding/members.h"
#include "types.h"

namespace velmora {
namespace {

using TypeSchemaObject = Instance<TypeSchema>;

// Takes no hold of its own. The reference points into the Python object, so callers take a shared
// hold first and keep it for as long as they use the reference.
const TypeSchema& schema_of(PyObject* self) { return as_instance<TypeSchema>(self)->value; }

PyObject* type_schema_new(PyTypeObject* cls, PyObject* args, PyObject* kwargs) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_tuple(calls::kTypeSchemaNew, args, kwargs);
    std::string pattern = arg("pattern", to_text, a[0]);
    // The text is stored as given and is not parsed at this point. It is read again by
    // matches_recursive on each matches() or capture() call.
    return wrap_new(cls, TypeSchema{std::move(pattern)}).release();
  });
}

// matches() and capture(): the type converted, then matched with `captures`.
bool match_argument(PyObject* self, PyObject* type, Captures& captures) {
  // `ty` is a copy, so the match needs no hold on the argument. Anything but a Variable or
  // Application raises TypeError here, before the pattern is looked at.
  const Type ty = python_to_type(type);
  return matches_recursive(schema_of(self).pattern, ty, captures);
}

PyObject* type_schema_matches(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(calls::kTypeSchemaMatches, args, nargs, kwnames);
    auto hold = hold_shared<TypeSchema>(self);
    // The matcher needs somewhere to record groups. matches() drops them and keeps only the yes or
    // no.
    Captures captures;
    return Py_NewRef(match_argument(self, a[0], captures) ? Py_True : Py_False);
  });
}

PyObject* type_schema_capture(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return frame<PyObject*>(nullptr, [&] {
    ParsedArgs a = parse_vector(calls::kTypeSchemaCapture, args, nargs, kwnames);
    auto hold = hold_shared<TypeSchema>(self);
    Captures captures;
    const bool result = match_argument(self, a[0], captures);
    Ref dict = expect(PyDict_New());
    // A failed match gives an empty dictionary, whatever `captures` holds by then, so callers
    // cannot tell it from a match without groups.
    if (!result) return dict.release();
    // Each captured type becomes a new Python object, so renaming a returned Variable leaves the
    // matched type as it was. PyDict_SetItem takes its own references, and `key` and `value` drop
    // theirs at the end of each round.
    for (const auto& [name, captured] : captures) {
      Ref key = make_str(name);
      Ref value = type_to_python(captured);
      expect_status(PyDict_SetItem(dict.get(), key.get(), value.get()));
    }
    return dict.release();
  });
}

// str and repr: TypeSchema("<text>"), the text unescaped.
std::string type_schema_repr(const TypeSchema& t) { return "TypeSchema(\"" + t.pattern + "\")"; }

// METH_FASTCALL with METH_KEYWORDS passes the arguments as an array plus keyword names, which is
// the form parse_vector reads. The flags and the function signatures must change together. The
// null entry ends the table.
PyMethodDef type_schema_methods[] = {
    {"matches", as_method(type_schema_matches),
     METH_FASTCALL | METH_KEYWORDS,
     "matches($self, type)\n--\n\n"
     "Checks whether a type matches this schema. Returns True or False.\n\n"
     "Example:\n"
     "    >>> TypeSchema(\"$A -> *$\").matches(Application(Variable(\"A\"), Variable(\"B\")))\n"
     "    True"},
    {"capture", as_method(type_schema_capture),
     METH_FASTCALL | METH_KEYWORDS,
     "capture($self, type)\n--\n\n"
     "Matches a type against this schema and returns a dictionary from the names\n"
     "of the capture groups to the types they matched. The dictionary is empty when\n"
     "the type does not match or the schema has no capture groups.\n\n"
     "Example:\n"
     "    >>> TypeSchema(\"$(x:*) -> B$\").capture(Application(Variable(\"A\"), Variable(\"B\")))\n"
     "    {'x': Variable(\"A\")}"},
    {nullptr, nullptr, 0, nullptr},
};

// With no setter, assigning to `pattern` from Python raises AttributeError.
PyGetSetDef type_schema_getsets[] = {
    {"pattern", text_field_get<TypeSchema, &TypeSchema::pattern>, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// str and repr share one function, so print() shows the quoted constructor form too. No hash or
// comparison slot is listed, unlike for Variable and Application.
PyType_Slot type_schema_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(type_schema_new)},
    {Py_tp_str, reinterpret_cast<void*>(text_slot<TypeSchema, type_schema_repr>)},
    {Py_tp_repr, reinterpret_cast<void*>(text_slot<TypeSchema, type_schema_repr>)},
    {0, nullptr},
};

// CPython takes the first line, up to the "--" marker, as the call signature and leaves it out of
// __doc__.
constexpr const char kTypeSchemaDoc[] =
    "TypeSchema(pattern)\n--\n\n"
    "A regex-like pattern for matching types.\n\n"
    "Schema texts:\n"
    "    $*$              the wildcard: matches every type\n"
    "    $Person$         a specific variable: matches the Variable named Person\n"
    "    $A -> B$         an application pattern: matches (A -> B); each side is\n"
    "                     a pattern of its own, as in $* -> B$\n"
    "    $(x:*)$          a capture group: matches what its sub-pattern matches\n"
    "                     and records the matched type under the name x, as in\n"
    "                     $(x:*) -> (y:*) $\n\n"
    "Examples:\n"
    "    >>> schema = TypeSchema(\"$(x:*) -> B$\")\n"
    "    >>> schema.matches(Application(Variable(\"A\"), Variable(\"B\")))\n"
    "    True\n"
    "    >>> schema.capture(Application(Variable(\"A\"), Variable(\"B\")))\n"
    "    {'x': Variable(\"A\")}\n\n"
    "Fields:\n"
    "    pattern: the schema text, as given";

}  // namespace

// The size is that of the whole Instance, not of the TypeSchema inside it, and dealloc must name
// the same value type.
const ClassDesc kTypeSchemaClass{ClassId::TypeSchema, "TypeSchema",       kTypeSchemaDoc,      sizeof(TypeSchemaObject),
                                 dealloc<TypeSchema>, type_schema_slots, type_schema_methods, type_schema_getsets};

}  // namespace velmora

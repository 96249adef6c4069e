// The module definition, its registration table and PyInit_velmora.
#include <Python.h>

#include <atomic>
#include <string>

#include "binding/classes.h"
#include "binding/frame.h"
#include "binding/messages.h"
#include "core/interrupt.h"
#include "graph.h"
#include "patterns.h"
#include "query.h"
#include "term.h"
#include "type_schema.h"
#include "types.h"

namespace velmora {
namespace {

// The classes in registration order. A class joins the module by adding its
// description here, in its place.
const ClassDesc* const kRegistrationTable[] = {
    &kVariableClass,
    &kApplicationClass,
    &kTermClass,
    &kNodeClass,
    &kEdgeClass,
    &kGraphClass,
    &kTypeSchemaClass,
    &kNodePatternClass,
    &kEdgePatternClass,
    &kPathPatternClass,
    &kQueryClass,
};

constexpr const char kModuleDoc[] =
    "Python module for type theoretical graph modelling.\n\n"
    "This module exposes all the core classes and functionality to Python,\n"
    "including the type system, graph components and query mechanisms.\n\n"
    "## Classes Exposed\n\n"
    "- Variable: type variables\n"
    "- Application: application types (A -> B)\n"
    "- Term: typed terms\n"
    "- Node: graph nodes with types\n"
    "- Edge: graph edges with terms\n"
    "- Graph: the main graph structure\n"
    "- TypeSchema: type pattern matching\n"
    "- NodePattern, EdgePattern, PathPattern: query patterns\n"
    "- Query: the query builder\n";

// A size of 0 means the module keeps no state of its own, which fits a process that holds one
// module in g_module. The null slots field selects single-phase initialisation, so init_module has
// to build and fill the module itself. The null method table means that whatever the module offers
// is added by module_body.
PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT, "velmora", kModuleDoc, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// One per process: the interpreter that made the module, and the module.
std::atomic<std::int64_t> g_interpreter_id{-1};
PyObject* g_module = nullptr;  // strong reference, kept for the life of the process

// Appends the class's name to __all__, then sets the class as an attribute.
void add_class(PyObject* module, const ClassDesc& d) {
  PyTypeObject* type = make_type_object(d.id);
  if (type == nullptr) {
    // The pending exception is taken off the interpreter first, because the string and the
    // RuntimeError below must be built with no error set. It then becomes the new error's
    // __cause__, so the traceback shows both.
    Ref cause = Ref::steal(PyErr_GetRaisedException());
    Ref text = make_str(std::string(msg::kInitClass) + d.name);
    Ref err = checked(PyObject_CallOneArg(PyExc_RuntimeError, text.get()));
    PyException_SetCause(err.get(), cause.release());  // steals the cause
    PyErr_SetRaisedException(err.release());
    throw PyErrSet{};
  }
  Ref name = make_str(d.name);
  Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
  // Only a missing __all__ is repaired here, which happens with the first class; other errors go
  // on to the caller. Later classes find the list and append to it.
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
    PyErr_Clear();
    all = expect(PyList_New(0));
    checked_status(PyObject_SetAttrString(module, "__all__", all.get()));
  }
  if (!PyList_Check(all.get())) raise_cast_error(all.get(), "list");
  if (PyList_Append(all.get(), name.get()) < 0) {
    PyErr_Print();
    fail_internal(msg::kAllAppend);
  }
  checked_status(PyObject_SetAttr(module, name.get(), reinterpret_cast<PyObject*>(type)));
}

void module_body(PyObject* module) {
  for (const ClassDesc* d : kRegistrationTable) add_class(module, *d);
}

PyObject* init_module() {
  const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (id == -1 && PyErr_Occurred()) throw_pending();
  std::int64_t expected = -1;
  // The first import swaps -1 for its interpreter's id. On a later import the swap fails and
  // writes the stored id into `expected`: with 0 stored, interpreter 0 passes, while interpreter 1
  // sees 0 != 1 and gets the ImportError.
  if (!g_interpreter_id.compare_exchange_strong(expected, id) && expected != id) {
    raise(PyExc_ImportError, msg::kSubinterpreters);
  }
  if (g_module != nullptr) return Py_NewRef(g_module);
  Ref module = Ref::steal(PyModule_Create2(&g_module_def, 1013));
  if (!module) throw_pending();
  module_body(module.get());
  set_interrupt_hook(check_pending_signals);
  // Stored only after every class has been added, so a failure on the way leaves g_module null and
  // a later import starts with a new module.
  g_module = module.release();
  return Py_NewRef(g_module);
}

}  // namespace

const ClassDesc* class_desc(ClassId id) {
  for (const ClassDesc* d : kRegistrationTable) {
    if (d->id == id) return d;
  }
  return nullptr;
}

}  // namespace velmora

extern "C" PyMODINIT_FUNC PyInit_velmora() {
  // init_module reports failure by throwing, which must not cross into the interpreter's C code;
  // null with an exception set is how an init function signals an error.
  return velmora::frame<PyObject*>(nullptr, velmora::init_module);
}

// The Python classes Variable and Application, and the conversions between
// Python objects and type values used by every other class.
#pragma once

#include <Python.h>

#include <string>

#include "binding/classes.h"
#include "core/type.h"

namespace velmora {

// The value of a Python Variable: its name, replaceable through the setter.
struct VariableValue {
  std::string name;
};

// A Variable (tried first) or Application instance, copied under a shared
// hold; anything else, or an instance held exclusively, raises TypeError
// "Expected Variable or Application" (no argument prefix).
Type python_to_type(PyObject* obj);

// A new Variable or Application object holding a copy of `t`.
Ref type_to_python(const Type& t);

extern const ClassDesc kVariableClass;
extern const ClassDesc kApplicationClass;

}  // namespace velmora

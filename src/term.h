// The Python class Term and the conversions of term values.
#pragma once

#include <Python.h>

#include <string>

#include "binding/classes.h"
#include "core/term.h"

namespace velmora {

// Term::new: converts `type_obj` with python_to_type (its TypeError unchanged).
Term new_term(std::string name, PyObject* type_obj);

// Term::extract: `obj` must be a Term instance (else the cast error naming
// Term); it is held shared while its value is copied (name copied, type
// shared); an instance held exclusively gives "Already mutably borrowed".
Term extract_term(PyObject* obj);

// A new Term object holding `t`.
Ref term_to_python(Term t);

extern const ClassDesc kTermClass;

}  // namespace velmora

// The Python class TypeSchema: a schema text matched against types.
#pragma once

#include <Python.h>

#include "binding/classes.h"
#include "core/type_schema.h"

namespace velmora {

// Instances are Instance<TypeSchema>; other code reads a schema object's
// text through try_cast_held<TypeSchema>(obj).
extern const ClassDesc kTypeSchemaClass;

}  // namespace velmora

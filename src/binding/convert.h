// Conversions of arguments, one per parameter kind, and the argument prefix.
// Every input pointer is borrowed; null means "not given".
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/frame.h"
#include "core/type_schema.h"

namespace velmora {

// text: a str (or subclass) as UTF-8. Not a str: cast error 'str'; no UTF-8
// form: the interpreter's UnicodeEncodeError. The view lives as long as `o`.
std::string_view text_view(PyObject* o);
std::string to_text(PyObject* o);
// optional text: null or None gives nothing.
std::optional<std::string> to_opt_text(PyObject* o);
// text or nothing: a str (or subclass) as UTF-8; anything else, or a str
// with no UTF-8 form, gives nothing (the conversion's error is dropped).
std::optional<std::string> to_text_or_none(PyObject* o);
// schema or nothing: a str gives its text verbatim, a TypeSchema object (held
// shared while read) a copy of its pattern text; anything else, and any
// error met, gives no schema.
std::optional<TypeSchema> to_schema_or_none(PyObject* o);
// truth value: True/False, or a numpy boolean through its type's bool slot.
bool to_bool(PyObject* o);
// unsigned 64-bit through the index protocol.
std::uint64_t to_u64(PyObject* o);
// dictionary: a dict (or subclass); the object itself, borrowed.
PyObject* to_dict(PyObject* o);
// optional dictionary: null or None gives null.
PyObject* to_opt_dict(PyObject* o);
// star parameter: each extra positional argument as text.
std::vector<std::string> to_texts(std::span<PyObject* const> items);

// null or None.
inline bool is_absent(PyObject* o) { return o == nullptr || o == Py_None; }

// A pending TypeError (exactly) becomes "argument '{name}': {message}",
// keeping the first exception's __cause__; other exceptions stay as they are.
void add_argument_prefix(const char* name) noexcept;

// Runs a conversion of the named parameter, applying the argument prefix.
template <class F, class... A>
auto arg(const char* name, F&& convert, A&&... a) -> decltype(convert(std::forward<A>(a)...)) {
  try {
    return convert(std::forward<A>(a)...);
  } catch (const PyErrSet&) {
    add_argument_prefix(name);
    throw;
  }
}

}  // namespace velmora

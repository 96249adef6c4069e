// Call descriptions and the one argument parser.
//
// A description names a callable's parameters; the parser matches a call's
// positional and keyword arguments to them (in either calling convention)
// with the binding layer's messages. Parsed slots are borrowed pointers into
// the call's arguments, null for a parameter not given.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace velmora {

// The parser's slots for the named parameters of one call.
inline constexpr std::size_t kMaxParams = 12;

struct CallDesc {
  // Descriptions are made at compile time only, and one with more named
  // parameters than the parser has slots does not compile.
  consteval CallDesc(std::string_view cls, std::string_view func, std::span<const char* const> positional,
                     std::size_t required, std::span<const char* const> keyword_only, const char* star = nullptr)
      : cls(cls), func(func), positional(positional), required(required), keyword_only(keyword_only), star(star) {
    if (positional.size() + keyword_only.size() > kMaxParams) throw "more parameters than kMaxParams";
    if (required > positional.size()) throw "more required parameters than positional ones";
  }

  std::string_view cls;                       // "Variable"
  std::string_view func;                      // "__new__"
  std::span<const char* const> positional;    // in order
  std::size_t required;                       // leading positional parameters that must be given
  std::span<const char* const> keyword_only;  // all optional
  const char* star = nullptr;                 // name of the *args parameter, if any
};

class ParsedArgs {
 public:
  // Borrowed; null when the parameter was not given. Index: positional
  // parameters first, then keyword-only ones, in declaration order.
  PyObject* operator[](std::size_t i) const { return slots_[i]; }
  // The surplus positional arguments collected by the star parameter.
  std::span<PyObject* const> star() const { return star_; }

 private:
  friend ParsedArgs parse_vector(const CallDesc&, PyObject* const*, Py_ssize_t, PyObject*);
  friend ParsedArgs parse_tuple(const CallDesc&, PyObject*, PyObject*);
  std::array<PyObject*, kMaxParams> slots_{};
  std::span<PyObject* const> star_;
};

// Vectorcall form (METH_FASTCALL | METH_KEYWORDS).
ParsedArgs parse_vector(const CallDesc& d, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Tuple and dictionary form (tp_new, tp_call).
ParsedArgs parse_tuple(const CallDesc& d, PyObject* args, PyObject* kwargs);

}  // namespace velmora

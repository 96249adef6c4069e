/*
 * Matches the arguments of a Python call to the parameters of a CallDesc and raises TypeError when
 * they do not fit. The two entry points only unpack their calling convention: each gives `fill`
 * the positional array and a walk that feeds it keyword pairs. `fill` places positional arguments
 * first, then keywords, and checks for missing ones last, so this order decides which error a call
 * with several mistakes reports. Errors leave as C++ exceptions, so no partly filled result
 * reaches the caller.
 */
#include "binding/args.h"

#include <string>
#include <vector>

#include "binding/frame.h"
#include "binding/messages.h"

namespace velmora {
namespace {

std::string full_name(const CallDesc& d) {
  std::string s(d.cls);
  s += msg::kFullNameDot;
  s += d.func;
  s += msg::kFullNameEnd;
  return s;
}

[[noreturn]] void too_many_positional(const CallDesc& d, std::size_t given) {
  std::string m = full_name(d) + msg::kTakes;
  const std::size_t max = d.positional.size();
  // One number when every positional parameter is required, otherwise a range: Edge.__new__ needs
  // 3 of its 4, so five arguments report 3, 4 and 5.
  if (d.required == max) {
    m += std::to_string(max);
  } else {
    m += msg::kTakesFrom + std::to_string(d.required) + msg::kTakesTo + std::to_string(max);
  }
  // `given` exceeds the maximum, so the singular form arises only for a callable that takes no
  // positional arguments.
  m += msg::kPositionalBut + std::to_string(given) + (given == 1 ? msg::kWas : msg::kWere) + msg::kGiven;
  raise_type_error(m);
}

// A keyword dictionary may carry keys that are not str (`f(**{1: 2})`
// reaches a constructor unchecked): such a key names no parameter and is
// shown by its str() form.
[[noreturn]] void keyword_error(const CallDesc& d, const char* what, PyObject* name) {
  Ref text = checked(PyUnicode_Check(name)
                         ? PyUnicode_FromFormat(msg::kKeywordErrorFormat, full_name(d).c_str(), what, name)
                         : PyUnicode_FromFormat(msg::kKeywordErrorFormatNotStr, full_name(d).c_str(), what, name));
  // The exception takes its own reference to the message, so `text` may release its one during the
  // throw.
  PyErr_SetObject(PyExc_TypeError, text.get());
  throw PyErrSet{};
}

[[noreturn]] void missing_required(const CallDesc& d, const std::vector<const char*>& names) {
  std::string m = full_name(d) + msg::kMissing + std::to_string(names.size()) + msg::kRequiredPositional +
                  (names.size() == 1 ? msg::kArgument : msg::kArguments) + msg::kNamesStart;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      // Two names get no comma, only the joining word; with three, the second and the third are
      // both preceded by a comma.
      if (names.size() > 2) m += msg::kNamesComma;
      m += msg::kNamesSpace;
      if (i + 1 == names.size()) m += msg::kNamesAnd;
    }
    m += msg::kNameQuote;
    m += names[i];
    m += msg::kNameQuote;
  }
  raise_type_error(m);
}

// Finds the slot of keyword `name`: keyword-only parameters first, then
// positional ones. Returns -1 when no parameter has that name.
int keyword_slot(const CallDesc& d, PyObject* name) {
  // The comparison below requires a str, so other keys are turned away first and end as an
  // unexpected keyword.
  if (!PyUnicode_Check(name)) return -1;
  for (std::size_t i = 0; i < d.keyword_only.size(); ++i) {
    if (PyUnicode_CompareWithASCIIString(name, d.keyword_only[i]) == 0) {
      // Keyword-only slots follow the positional ones: for Query.match, with one positional
      // parameter, "edge" at index 1 lands in slot 2.
      return static_cast<int>(d.positional.size() + i);
    }
  }
  for (std::size_t i = 0; i < d.positional.size(); ++i) {
    if (PyUnicode_CompareWithASCIIString(name, d.positional[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

// The shared core of both calling forms. `kw` yields (name, value) pairs in
// the order they were passed.
template <class KeywordWalk>
void fill(const CallDesc& d, PyObject* const* args, std::size_t nargs, std::array<PyObject*, kMaxParams>& slots,
          std::span<PyObject* const>& star, KeywordWalk&& kw) {
  const std::size_t npos = d.positional.size();
  if (nargs > npos) {
    if (d.star == nullptr) too_many_positional(d, nargs);
    star = std::span<PyObject* const>(args + npos, nargs - npos);
  }
  for (std::size_t i = 0; i < nargs && i < npos; ++i) slots[i] = args[i];
  kw([&](PyObject* name, PyObject* value) {
    int slot = keyword_slot(d, name);
    if (slot < 0) keyword_error(d, msg::kUnexpectedKeyword, name);
    // The slot may have been filled by position or by an earlier keyword, as in Variable("A",
    // name="B"). This test relies on slots starting out null.
    if (slots[slot] != nullptr) keyword_error(d, msg::kMultipleValues, name);
    slots[slot] = value;
  });
  // With at least `required` positional arguments the leading slots are already full. Otherwise
  // keywords may have filled the gap: Edge(t, start=a) leaves only "end" missing.
  if (nargs < d.required) {
    std::vector<const char*> missing;
    for (std::size_t i = 0; i < d.required; ++i) {
      if (slots[i] == nullptr) missing.push_back(d.positional[i]);
    }
    if (!missing.empty()) missing_required(d, missing);
  }
}

}  // namespace

ParsedArgs parse_vector(const CallDesc& d, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  ParsedArgs out;
  // The raw count can carry the vectorcall offset flag in its top bit; the macro removes it.
  const auto nargs = static_cast<std::size_t>(PyVectorcall_NARGS(nargsf));
  fill(d, args, nargs, out.slots_, out.star_, [&](auto&& take) {
    if (kwnames == nullptr) return;
    const Py_ssize_t n = PyTuple_GET_SIZE(kwnames);
    // Keyword values follow the positional arguments in the same array, in the order of `kwnames`.
    for (Py_ssize_t i = 0; i < n; ++i) take(PyTuple_GET_ITEM(kwnames, i), args[nargs + i]);
  });
  return out;
}

ParsedArgs parse_tuple(const CallDesc& d, PyObject* args, PyObject* kwargs) {
  ParsedArgs out;
  const auto nargs = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  // An empty tuple has no first item to point at. The null is not read, since `fill` then takes
  // nothing from the array.
  PyObject* const* items = nargs > 0 ? &PyTuple_GET_ITEM(args, 0) : nullptr;
  fill(d, items, nargs, out.slots_, out.star_, [&](auto&& take) {
    if (kwargs == nullptr) return;
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &pos, &key, &value)) take(key, value);
  });
  return out;
}

}  // namespace velmora

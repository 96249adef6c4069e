// The call frame: the only door between the interpreter and native code.
//
// Inside a body, failures travel as C++ exceptions of two kinds:
//   PyErrSet         a Python exception is pending (set by us or by the
//                    interpreter); the frame returns the entry's error value.
//   InternalFailure  an unexpected failure; already reported on stderr where
//                    it happened; the frame raises the internal-failure
//                    exception (derived from BaseException) with its message.
// Nothing else leaves a frame: other C++ exceptions become internal failures
// (std::bad_alloc becomes MemoryError).
#pragma once

#include <Python.h>

#include <source_location>
#include <string>
#include <string_view>

#include "binding/messages.h"
#include "binding/ref.h"
#include "binding/runtime.h"
#include "core/error.h"

namespace velmora {

struct PyErrSet {};
struct InternalFailure {
  std::string message;
};

// Reports an internal failure on stderr (thread, location, message) and
// throws it.
[[noreturn]] void fail_internal(std::string_view message,
                                std::source_location where = std::source_location::current());

// Called right after an interpreter call reported failure. Throws PyErrSet
// with the pending exception; SystemError when none is set; and resumes an
// internal failure raised by a nested call into the module.
[[noreturn]] void throw_pending();

// A new reference from an interpreter call that may fail: null throws.
inline Ref checked(PyObject* new_ref) {
  if (new_ref == nullptr) throw_pending();
  return Ref::steal(new_ref);
}
inline int checked_status(int rc) {
  if (rc < 0) throw_pending();
  return rc;
}

// For a pending exception that the operation ignores by design (a failed
// look-up or removal): an ordinary exception is cleared; anything else
// derived from BaseException alone (an internal failure of a nested call,
// KeyboardInterrupt, SystemExit) goes on through throw_pending().
void discard_ordinary_error();

// A new reference from an interpreter call that is not expected to fail
// (making a str, an int, a list, a dict): null prints the pending exception
// and ends the call as the internal failure "Python API call failed".
Ref expect(PyObject* new_ref, std::source_location where = std::source_location::current());
void expect_status(int rc, std::source_location where = std::source_location::current());

// Sets a Python exception and throws PyErrSet.
[[noreturn]] void raise(PyObject* exc_type, std::string_view message);
[[noreturn]] void raise_type_error(std::string_view message);
[[noreturn]] void raise_runtime_error(std::string_view message);

// Turns the module's error into a pending Python exception of its class,
// whose one argument is the display text.
void error_to_python(const VelmoraError& err);
[[noreturn]] void raise(const VelmoraError& err);

// The interrupt hook of the core's long loops: inside a call of the module,
// runs the interpreter's pending signal handlers; one that raised (Ctrl-C's
// KeyboardInterrupt) ends the call with its exception, as any other error
// of the operation would.
void check_pending_signals();

// Makes a Python str (expected to succeed).
Ref make_str(std::string_view text);

// Sets the internal-failure exception with `message` as the pending exception.
void set_internal_failure(std::string_view message) noexcept;
void set_no_memory() noexcept;

// Runs `body` as one entry: raises the nesting count, releases deferred
// references, and turns every failure into the entry's error value with the
// matching Python exception set.
template <class R, class Body>
R frame(R error_value, Body&& body) noexcept {
  EntryScope scope;
  try {
    return body();
  } catch (const PyErrSet&) {
  } catch (const InternalFailure& f) {
    set_internal_failure(f.message);
  } catch (const std::bad_alloc&) {
    set_no_memory();
  } catch (const std::exception& e) {
    try {
      fail_internal(e.what());
    } catch (const InternalFailure& f) {
      set_internal_failure(f.message);
    }
  } catch (...) {
    try {
      fail_internal(msg::kUnknownNativeException);
    } catch (const InternalFailure& f) {
      set_internal_failure(f.message);
    }
  }
  return error_value;
}

}  // namespace velmora

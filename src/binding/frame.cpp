/*
 * Carries failures between native code and the interpreter. Code inside a call sets a Python
 * exception and throws PyErrSet, or reports on stderr and throws InternalFailure; the `frame`
 * template catches both and leaves a Python exception pending. throw_pending links the two kinds:
 * it turns a pending internal failure from a nested call back into InternalFailure, so that it
 * keeps unwinding as one. The exception class and the once-only backtrace note are state shared by
 * the whole process.
 */
#include "binding/frame.h"

#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "binding/messages.h"

namespace velmora {
namespace {

PyObject* g_internal_failure_class = nullptr;  // strong reference, lives with the process

constexpr const char kInternalFailureDoc[] =
    "Raised when native code of velmora called from Python fails unexpectedly.\n\n"
    "Like SystemExit it derives from BaseException, not Exception, so that it is\n"
    "usually not caught and propagates all the way up, ending the interpreter.";

// The class of the internal-failure exception, made on first use.
PyObject* internal_failure_class() noexcept {
  if (g_internal_failure_class == nullptr) {
    PyObject* cls = PyErr_NewExceptionWithDoc("velmora.InternalFailure", kInternalFailureDoc,
                                              PyExc_BaseException, nullptr);
    if (cls == nullptr) Py_FatalError(msg::kFatalNoFailureClass);
    // Tested again because making the class can run other Python code, which may have stored one
    // meanwhile; the spare is dropped so that a single class exists.
    if (g_internal_failure_class == nullptr) {
      g_internal_failure_class = cls;
    } else {
      Py_DECREF(cls);
    }
  }
  return g_internal_failure_class;
}

std::string thread_name() {
  // On Linux the main thread's id equals the process id.
  if (::syscall(SYS_gettid) == ::getpid()) return msg::kMainThread;
  char buf[64] = {0};
  if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0 || buf[0] == '\0') return msg::kUnnamedThread;
  // Threads that nobody named carry the process's name.
  char main_name[64] = {0};
  if (FILE* f = std::fopen("/proc/self/comm", "r")) {
    if (std::fgets(main_name, sizeof main_name, f) != nullptr) {
      main_name[std::strcspn(main_name, "\n")] = '\0';
    }
    std::fclose(f);
  }
  // A new thread inherits its creator's name, so a name equal to the process's says nothing about
  // this thread.
  if (std::strcmp(buf, main_name) == 0) return msg::kUnnamedThread;
  return buf;
}

// Source paths are reported from the project's top: "src/...".
const char* short_path(const char* path) {
  // For example, "/work/src/binding/frame.cpp" becomes "src/binding/frame.cpp"; `p + 1` skips the
  // leading slash. A path without "/src/" is reported whole.
  const char* p = std::strstr(path, "/src/");
  return p != nullptr ? p + 1 : path;
}

std::atomic<bool> g_reported_once{false};

}  // namespace

void fail_internal(std::string_view message, std::source_location where) {
  std::string report = msg::kReportThread + thread_name() + msg::kReportFailedAt + short_path(where.file_name()) +
                       msg::kReportSeparator + std::to_string(where.line()) + msg::kReportSeparator +
                       std::to_string(where.column()) + msg::kReportLocationEnd;
  report.append(message);
  report += msg::kReportLineEnd;
  const char* want_trace = std::getenv("VELMORA_BACKTRACE");
  const bool trace = want_trace != nullptr && want_trace[0] != '\0' && std::strcmp(want_trace, "0") != 0;
  // The exchange is reached only when no trace was asked for, so a traced report does not use up
  // the one note.
  if (!trace && !g_reported_once.exchange(true)) {
    report += msg::kReportBacktraceNote;
  }
  std::fwrite(report.data(), 1, report.size(), stderr);
  if (trace) {
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    std::fputs(msg::kReportBacktrace, stderr);
    // backtrace_symbols_fd writes straight to descriptor 2, past stdio, so the heading has to be
    // flushed first to come before the frames.
    std::fflush(stderr);
    ::backtrace_symbols_fd(frames, n, 2);
  }
  std::fflush(stderr);
  throw InternalFailure{std::string(message)};
}

void throw_pending() {
  if (!PyErr_Occurred()) {
    PyErr_SetString(PyExc_SystemError, msg::kNoExceptionSet);
    throw PyErrSet{};
  }
  // A null class means that no internal failure has been raised yet, so the pending exception
  // cannot be one.
  if (g_internal_failure_class != nullptr && PyErr_ExceptionMatches(g_internal_failure_class)) {
    // A nested call into the module failed internally and the failure came
    // back through Python code: continue it with the same message.
    Ref exc = Ref::steal(PyErr_GetRaisedException());
    // Stays as the message if the exception's text cannot be read.
    std::string message = msg::kUnknownFailure;
    if (Ref text = Ref::steal(PyObject_Str(exc.get()))) {
      if (const char* utf8 = PyUnicode_AsUTF8(text.get())) message = utf8;
    }
    // Drops an error from reading the text, before the original exception is put back to be
    // printed.
    PyErr_Clear();
    std::fputs(msg::kResumedFailureBanner, stderr);
    std::fflush(stderr);
    PyErr_SetRaisedException(exc.release());
    // Printing also clears the exception, which leaves the indicator free for the one the outer
    // frame sets from `message`.
    PyErr_PrintEx(0);
    throw InternalFailure{std::move(message)};
  }
  throw PyErrSet{};
}

void discard_ordinary_error() {
  // KeyboardInterrupt, SystemExit and the internal failure do not derive from Exception, so they
  // go on instead of being swallowed.
  if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_Exception)) throw_pending();
  PyErr_Clear();
}

Ref expect(PyObject* new_ref, std::source_location where) {
  if (new_ref == nullptr) {
    // Printing shows the cause on stderr ahead of the report, and clears it.
    if (PyErr_Occurred()) PyErr_Print();
    fail_internal(msg::kApiCallFailed, where);
  }
  return Ref::steal(new_ref);
}

void expect_status(int rc, std::source_location where) {
  if (rc < 0) {
    if (PyErr_Occurred()) PyErr_Print();
    fail_internal(msg::kApiCallFailed, where);
  }
}

Ref make_str(std::string_view text) {
  return expect(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

void raise(PyObject* exc_type, std::string_view message) {
  Ref text = make_str(message);
  // PyErr_SetObject takes its own reference, so `text` may release its one during the throw.
  PyErr_SetObject(exc_type, text.get());
  throw PyErrSet{};
}

void raise_type_error(std::string_view message) { raise(PyExc_TypeError, message); }
void raise_runtime_error(std::string_view message) { raise(PyExc_RuntimeError, message); }

void error_to_python(const VelmoraError& err) {
  PyObject* cls = PyExc_ValueError;
  switch (err.py_class()) {
    case VelmoraError::PyClass::TypeError: cls = PyExc_TypeError; break;
    case VelmoraError::PyClass::KeyError: cls = PyExc_KeyError; break;
    case VelmoraError::PyClass::ValueError: cls = PyExc_ValueError; break;
    case VelmoraError::PyClass::AttributeError: cls = PyExc_AttributeError; break;
    case VelmoraError::PyClass::NameError: cls = PyExc_NameError; break;
  }
  Ref text = make_str(err.message());
  PyErr_SetObject(cls, text.get());
}

void raise(const VelmoraError& err) {
  error_to_python(err);
  throw PyErrSet{};
}

void set_internal_failure(std::string_view message) noexcept {
  PyObject* cls = internal_failure_class();
  Ref text = Ref::steal(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  // This runs in the frame's catch handlers and is noexcept: with no way left to report the
  // failure, the process ends.
  if (!text) Py_FatalError(msg::kFatalNoFailure);
  PyErr_SetObject(cls, text.get());
}

void set_no_memory() noexcept { PyErr_NoMemory(); }

void check_pending_signals() {
  // A Python signal handler may raise, and only inside a call is there a frame to catch PyErrSet;
  // at nesting zero the signals are left pending.
  if (nesting_count() > 0 && PyErr_CheckSignals() < 0) throw PyErrSet{};
}

}  // namespace velmora

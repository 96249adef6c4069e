// Per-thread nesting count, attachment to the interpreter and deferred
// releases.
//
// Every entry from Python raises the calling thread's nesting count for its
// length. Native code that touches Python objects outside an entry of its own
// (copying a value that holds references) attaches first: with a count above
// zero it only raises the count, else it takes the interpreter lock. A
// reference dropped while the count is zero waits in one process-wide list,
// released by the next entry or attachment on any thread.
#pragma once

#include <Python.h>

namespace velmora {

int nesting_count() noexcept;

// Releases every reference waiting in the deferred list. Needs the lock.
void release_deferred() noexcept;

// Raises the count for the length of an entry (the lock is already held).
class EntryScope {
 public:
  EntryScope() noexcept;
  ~EntryScope();
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;
};

// Makes sure the thread holds the interpreter lock for the guard's lifetime.
// Fails as an internal failure while the interpreter is finalizing.
class Attach {
 public:
  Attach();
  ~Attach();
  Attach(const Attach&) = delete;
  Attach& operator=(const Attach&) = delete;

 private:
  bool ensured_ = false;
  PyGILState_STATE state_{};
};

}  // namespace velmora

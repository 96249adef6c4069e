// Class building and instances.
//
// Every class of the module is described once (ClassDesc) and made into a
// heap type at most once per process ("builtins.<Name>", not subclassable, no
// instance dict, no weak references, no cycle collection). An instance is the
// object header, the class's native value and one hold word.
#pragma once

#include <Python.h>

#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "binding/frame.h"
#include "binding/hold.h"
#include "binding/ref.h"
#include "binding/runtime.h"

namespace velmora {

// Registration order of the module; also the index of each class object.
enum class ClassId : int {
  Variable,
  Application,
  Term,
  Node,
  Edge,
  Graph,
  TypeSchema,
  NodePattern,
  EdgePattern,
  PathPattern,
  Query,
};
inline constexpr int kClassCount = 11;

// The value types that the instances hold, declared here so that the binding
// layer can name them without the headers of the classes.
struct VariableValue;
class Type;
struct Term;
struct Node;
struct Edge;
struct Graph;
struct TypeSchema;
struct NodePattern;
struct EdgePattern;
struct PathPattern;
struct Query;

template <class>
inline constexpr bool kHeldByNoClass = false;

// ClassOf<T>::id: the class whose instances hold a value of type T. Each
// class holds a value type of its own (an Application holds a Type, no other
// class does), so the value type alone tells the class, and the functions
// below that make, test or cast instances take the class from it. A type
// that no class holds does not compile.
template <class T>
struct ClassOf {
  static_assert(kHeldByNoClass<T>, "no class of the module holds a value of this type");
};

template <ClassId Id>
struct HeldBy {
  static constexpr ClassId id = Id;
};

template <> struct ClassOf<VariableValue> : HeldBy<ClassId::Variable> {};
template <> struct ClassOf<Type> : HeldBy<ClassId::Application> {};
template <> struct ClassOf<Term> : HeldBy<ClassId::Term> {};
template <> struct ClassOf<Node> : HeldBy<ClassId::Node> {};
template <> struct ClassOf<Edge> : HeldBy<ClassId::Edge> {};
template <> struct ClassOf<Graph> : HeldBy<ClassId::Graph> {};
template <> struct ClassOf<TypeSchema> : HeldBy<ClassId::TypeSchema> {};
template <> struct ClassOf<NodePattern> : HeldBy<ClassId::NodePattern> {};
template <> struct ClassOf<EdgePattern> : HeldBy<ClassId::EdgePattern> {};
template <> struct ClassOf<PathPattern> : HeldBy<ClassId::PathPattern> {};
template <> struct ClassOf<Query> : HeldBy<ClassId::Query> {};

template <class T>
inline constexpr ClassId class_of = ClassOf<T>::id;

struct ClassDesc {
  ClassId id;
  const char* name;          // bare class name, e.g. "Variable"
  const char* doc;           // "Sig\n--\n\nprose"
  int basicsize;             // sizeof(Instance<T>)
  destructor dealloc;        // dealloc<T>
  PyType_Slot* slots;        // class-specific slots, ended by {0, nullptr}
  PyMethodDef* methods;      // may be null
  PyGetSetDef* getsets;      // may be null
};

// A method of the fast-call convention as the PyCFunction that a method
// table stores; the interpreter calls it by the flags given beside it.
template <class F>
PyCFunction as_method(F* f) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// The description of each class, filled in by the class's own source file.
// Null for a class that this build does not provide.
const ClassDesc* class_desc(ClassId id);

template <class T>
struct Instance {
  PyObject_HEAD
  T value;
  HoldWord hold;
};

// The class object, made on first use. Returns null with the Python
// exception set when making it fails.
PyTypeObject* make_type_object(ClassId id) noexcept;
// The class objects made so far, by class id.
extern PyTypeObject* g_types[kClassCount];
// make_type_object for use after start-up: a failure is written as
// unraisable and ends the call as an internal failure.
PyTypeObject* make_type_object_or_fail(ClassId id);

// The class object for use after start-up (made on first use).
inline PyTypeObject* type_object(ClassId id) {
  if (PyTypeObject* t = g_types[static_cast<int>(id)]) return t;
  return make_type_object_or_fail(id);
}

template <class T>
Instance<T>* as_instance(PyObject* self) {
  return reinterpret_cast<Instance<T>*>(self);
}

// Wraps a value in a new instance of `tp` with a free hold word.
template <class T>
Ref wrap_new(PyTypeObject* tp, T&& value) {
  static_assert(std::is_nothrow_move_constructible_v<std::decay_t<T>>);
  using V = std::decay_t<T>;
  // What the inherited tp_alloc does for these classes (no items, no cycle
  // collection), without zeroing memory that is written at once.
  PyObject* o = static_cast<PyObject*>(PyObject_Malloc(static_cast<std::size_t>(tp->tp_basicsize)));
  if (o == nullptr) {
    PyErr_NoMemory();
    throw_pending();
  }
  PyObject_Init(o, tp);
  auto* inst = reinterpret_cast<Instance<V>*>(o);
  new (&inst->value) V(std::forward<T>(value));
  new (&inst->hold) HoldWord(0);
  return Ref::steal(o);
}

// Wraps a value in a new instance of the class that holds its type.
template <class T>
Ref new_instance(T&& value) {
  return wrap_new(type_object(class_of<std::decay_t<T>>), std::forward<T>(value));
}

// Releases the value (dropping every reference it holds), then frees the
// object through the base free function.
template <class T>
void dealloc(PyObject* self) noexcept {
  EntryScope scope;
  auto* inst = reinterpret_cast<Instance<T>*>(self);
  inst->value.~T();
  inst->hold.~HoldWord();
  PyTypeObject* tp = Py_TYPE(self);
  tp->tp_free(self);
  Py_DECREF(tp);
}

// "'{type}' object cannot be cast as '{target}'".
std::string cast_message(PyObject* obj, std::string_view target);
[[noreturn]] void raise_cast_error(PyObject* obj, std::string_view target);

// An instance of one of the module's classes, held shared while in scope.
template <class T>
class Held {
 public:
  Held(Instance<T>* inst, SharedHold hold) : inst_(inst), hold_(std::move(hold)) {}
  const T& operator*() const { return inst_->value; }
  const T* operator->() const { return &inst_->value; }
  PyObject* object() const { return reinterpret_cast<PyObject*>(inst_); }

 private:
  Instance<T>* inst_;
  SharedHold hold_;
};

inline bool is_instance(PyObject* obj, ClassId id) {
  return PyObject_TypeCheck(obj, type_object(id));
}
// Whether `obj` is an instance of the class that holds values of type T.
template <class T>
bool is_instance(PyObject* obj) {
  return is_instance(obj, class_of<T>);
}

// The argument cast: `obj` must be an instance of the class that holds
// values of type T; it is held shared while the result lives. Raises the
// cast error naming the class, or "Already mutably borrowed".
template <class T>
inline Held<T> cast_held(PyObject* obj) {
  constexpr ClassId id = class_of<T>;
  if (obj == nullptr || !is_instance(obj, id)) [[unlikely]] raise_cast_error(obj, class_desc(id)->name);
  auto* inst = as_instance<T>(obj);
  return Held<T>(inst, SharedHold(inst->hold));
}

// The same without raising: empty when `obj` is of another class or held
// exclusively (the rich comparisons answer NotImplemented then).
template <class T>
std::optional<Held<T>> try_cast_held(PyObject* obj) {
  if (obj == nullptr || !is_instance<T>(obj)) return std::nullopt;
  auto* inst = as_instance<T>(obj);
  auto hold = SharedHold::try_take(inst->hold);
  if (!hold) return std::nullopt;
  return Held<T>(inst, std::move(*hold));
}

// Holds on the receiving instance of a call.
template <class T>
SharedHold hold_shared(PyObject* self) {
  return SharedHold(as_instance<T>(self)->hold);
}
template <class T>
ExclusiveHold hold_exclusive(PyObject* self) {
  return ExclusiveHold(as_instance<T>(self)->hold);
}

}  // namespace velmora

/*
 * Builds the parser's pattern errors and turns a held error into its Python exception class or its
 * display text. Both conversions visit the variant in kind_ without changing it, so they can run
 * in either order.
 */
#include "core/error.h"

namespace velmora {

VelmoraError VelmoraError::invalid_pattern(std::string_view pattern, std::string reason) {
  return InvalidPattern{std::string(pattern), std::move(reason)};
}

VelmoraError VelmoraError::invalid_pattern(std::string_view pattern, const char* reason) {
  return InvalidPattern{std::string(pattern), std::string(reason)};
}

namespace {

// The class of each kind, named beside the kind rather than by its position.
using PyClass = VelmoraError::PyClass;
constexpr PyClass class_of(const VelmoraError::TypeMismatch&) { return PyClass::TypeError; }
constexpr PyClass class_of(const VelmoraError::NodeNotFound&) { return PyClass::KeyError; }
constexpr PyClass class_of(const VelmoraError::EdgeNotFound&) { return PyClass::KeyError; }
constexpr PyClass class_of(const VelmoraError::InvalidPattern&) { return PyClass::ValueError; }
constexpr PyClass class_of(const VelmoraError::InvalidQuery&) { return PyClass::ValueError; }
constexpr PyClass class_of(const VelmoraError::InvalidIdentifier&) { return PyClass::ValueError; }
constexpr PyClass class_of(const VelmoraError::PropertyError&) { return PyClass::AttributeError; }
constexpr PyClass class_of(const VelmoraError::VariableNotFound&) { return PyClass::NameError; }
constexpr PyClass class_of(const VelmoraError::SchemaValidationFailed&) { return PyClass::ValueError; }

}  // namespace

VelmoraError::PyClass VelmoraError::py_class() const {
  // Overload resolution picks class_of by the held kind's type, so NodeNotFound gives KeyError; a
  // kind added without its own overload fails to compile here.
  return std::visit([](const auto& k) { return class_of(k); }, kind_);
}

std::string VelmoraError::message() const {
  std::string out;
  // The sink may be called twice, so pieces are appended: "Node not found: x", then " (ctx)" when
  // a context is set.
  fmt([&out](const std::string& piece) { out += piece; });
  return out;
}

}  // namespace velmora

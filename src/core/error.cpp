#include "core/error.h"

namespace velmora {

VelmoraError VelmoraError::invalid_pattern(std::string_view pattern, std::string reason) {
  return InvalidPattern{std::string(pattern), std::move(reason)};
}

VelmoraError VelmoraError::invalid_pattern(std::string_view pattern, const char* reason) {
  return InvalidPattern{std::string(pattern), std::string(reason)};
}

VelmoraError::PyClass VelmoraError::py_class() const {
  static constexpr PyClass kByKind[] = {
      PyClass::TypeError,  PyClass::KeyError,       PyClass::KeyError,
      PyClass::ValueError, PyClass::ValueError,     PyClass::ValueError,
      PyClass::AttributeError, PyClass::NameError,  PyClass::ValueError,
  };
  return kByKind[kind_.index()];
}

std::string VelmoraError::message() const {
  std::string out;
  fmt([&out](const std::string& piece) { out += piece; });
  return out;
}

}  // namespace velmora

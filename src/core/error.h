// The module's own error value: nine kinds, each with text fields, one
// display form and one Python exception class. It lives from the point of
// failure until the binding layer turns it into a pending Python exception.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

class VelmoraError {
 public:
  struct TypeMismatch { std::string expected, got; std::optional<std::string> context; };
  struct NodeNotFound { std::string node; std::optional<std::string> context; };
  struct EdgeNotFound { std::string edge; std::optional<std::string> context; };
  struct InvalidPattern { std::string pattern, reason; };
  struct InvalidQuery { std::string message; std::optional<std::string> context; };
  struct InvalidIdentifier { std::string identifier, reason; };
  struct PropertyError { std::string property, message; };
  struct VariableNotFound { std::string variable; std::optional<std::string> context; };
  struct SchemaValidationFailed { std::string schema, reason; };

  using Kind = std::variant<TypeMismatch, NodeNotFound, EdgeNotFound, InvalidPattern, InvalidQuery,
                            InvalidIdentifier, PropertyError, VariableNotFound, SchemaValidationFailed>;

  // The Python exception class each kind is raised as.
  enum class PyClass { TypeError, KeyError, ValueError, AttributeError, NameError };

  template <class K>
  VelmoraError(K kind) : kind_(std::move(kind)) {}  // NOLINT: implicit from a kind

  // The parser's errors: the fragment is copied; the reason is moved in or
  // copied from a literal.
  static VelmoraError invalid_pattern(std::string_view pattern, std::string reason);
  static VelmoraError invalid_pattern(std::string_view pattern, const char* reason);

  const Kind& kind() const { return kind_; }
  PyClass py_class() const;

  // Writes the display text: the main form, then the optional context suffix.
  template <class Sink>
  void fmt(Sink&& write) const;
  std::string message() const;

 private:
  Kind kind_;
};

template <class Sink>
void VelmoraError::fmt(Sink&& write) const {
  auto suffix = [&](const std::optional<std::string>& ctx, std::string_view open) {
    if (ctx) write(std::string(open) + *ctx + ")");
  };
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, TypeMismatch>) {
          write("Type mismatch: expected " + k.expected + ", got " + k.got);
          suffix(k.context, " (in ");
        } else if constexpr (std::is_same_v<K, NodeNotFound>) {
          write("Node not found: " + k.node);
          suffix(k.context, " (");
        } else if constexpr (std::is_same_v<K, EdgeNotFound>) {
          write("Edge not found: " + k.edge);
          suffix(k.context, " (");
        } else if constexpr (std::is_same_v<K, InvalidPattern>) {
          write("Invalid pattern '" + k.pattern + "': " + k.reason);
        } else if constexpr (std::is_same_v<K, InvalidQuery>) {
          write("Invalid query: " + k.message);
          suffix(k.context, " (");
        } else if constexpr (std::is_same_v<K, InvalidIdentifier>) {
          write("Invalid identifier '" + k.identifier + "': " + k.reason);
        } else if constexpr (std::is_same_v<K, PropertyError>) {
          write("Property error for '" + k.property + "': " + k.message);
        } else if constexpr (std::is_same_v<K, VariableNotFound>) {
          write("Variable '" + k.variable + "' not found");
          suffix(k.context, " (");
        } else {
          write("Schema validation failed for '" + k.schema + "': " + k.reason);
        }
      },
      kind_);
}

}  // namespace velmora

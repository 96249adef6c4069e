/*
 * Checks the message text and the Python exception class of VelmoraError values against tables of
 * expected results. The first test compares the whole text from message() and the enum value from
 * py_class(), without raising a Python exception. The second passes a callback to fmt and compares
 * the separate pieces it receives. Texts must match exactly, down to spaces, quotes and line ends,
 * so a change of wording in the error code needs the same change in these rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"

namespace velmora {
namespace {

using E = VelmoraError;

// One row of the first table. Rows are filled by position, so the order of the fields matters.
struct ErrorCase {
  VelmoraError error;
  std::string text;
  E::PyClass cls;
};

TEST(VelmoraErrorTest, DisplayTextsAndClasses) {
  // Missing nodes and edges map to KeyError, variables to NameError, properties to AttributeError
  // and type mismatches to TypeError; the other kinds here map to ValueError. Only TypeMismatch
  // puts "in" before its context.
  const std::vector<ErrorCase> cases = {
      {E::TypeMismatch{"A", "C", "function application"}, "Type mismatch: expected A, got C (in function application)",
       E::PyClass::TypeError},
      {E::TypeMismatch{"A", "C", ""}, "Type mismatch: expected A, got C (in )", E::PyClass::TypeError},
      {E::TypeMismatch{"A", "C", std::nullopt}, "Type mismatch: expected A, got C", E::PyClass::TypeError},
      {E::NodeNotFound{"A", std::nullopt}, "Node not found: A", E::PyClass::KeyError},
      {E::NodeNotFound{"A", ""}, "Node not found: A ()", E::PyClass::KeyError},
      {E::EdgeNotFound{"e", "ctx"}, "Edge not found: e (ctx)", E::PyClass::KeyError},
      {E::invalid_pattern("", "Pattern cannot be empty"), "Invalid pattern '': Pattern cannot be empty",
       E::PyClass::ValueError},
      {E::InvalidQuery{"Variable name required", std::nullopt}, "Invalid query: Variable name required",
       E::PyClass::ValueError},
      {E::InvalidQuery{"Expected string variable name", "variable extraction"},
       "Invalid query: Expected string variable name (variable extraction)", E::PyClass::ValueError},
      {E::InvalidIdentifier{"1x", "bad"}, "Invalid identifier '1x': bad", E::PyClass::ValueError},
      {E::PropertyError{"age", "missing"}, "Property error for 'age': missing", E::PyClass::AttributeError},
      {E::VariableNotFound{"x", "return"}, "Variable 'x' not found (return)", E::PyClass::NameError},
      {E::SchemaValidationFailed{"$A$", "no"}, "Schema validation failed for '$A$': no", E::PyClass::ValueError},
      // Every optional context: absent adds nothing, present but empty adds
      // its suffix.
      {E::EdgeNotFound{"e", std::nullopt}, "Edge not found: e", E::PyClass::KeyError},
      {E::EdgeNotFound{"e", ""}, "Edge not found: e ()", E::PyClass::KeyError},
      {E::NodeNotFound{"A", "graph"}, "Node not found: A (graph)", E::PyClass::KeyError},
      {E::InvalidQuery{"m", ""}, "Invalid query: m ()", E::PyClass::ValueError},
      {E::VariableNotFound{"x", std::nullopt}, "Variable 'x' not found", E::PyClass::NameError},
      {E::VariableNotFound{"x", ""}, "Variable 'x' not found ()", E::PyClass::NameError},
      // Fields are inserted verbatim: no quoting, escaping or trimming.
      {E::invalid_pattern(" (a'b) ", std::string("reason\n")), "Invalid pattern ' (a'b) ': reason\n",
       E::PyClass::ValueError},
      {E::TypeMismatch{"", "", std::nullopt}, "Type mismatch: expected , got ", E::PyClass::TypeError},
      {E::InvalidIdentifier{"", ""}, "Invalid identifier '': ", E::PyClass::ValueError},
      {E::PropertyError{"a)b", " m "}, "Property error for 'a)b':  m ", E::PyClass::AttributeError},
      {E::SchemaValidationFailed{"", ""}, "Schema validation failed for '': ", E::PyClass::ValueError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.text);
    // The text is added to the failure output because the enum value alone would not show which
    // row failed.
    EXPECT_EQ(c.error.py_class(), c.cls) << c.text;
  }
}

// message() cannot show how the text was put together, so this test looks at the calls. The
// context comes as a second piece that starts with its own space: "Variable 'x' not found", then "
// (return)".
TEST(VelmoraErrorTest, ContextIsASecondWrite) {
  struct WriteCase {
    VelmoraError error;
    std::vector<std::string> pieces;
  };
  // The last two rows expect exactly one piece, so an extra empty write for an absent context
  // would fail.
  const std::vector<WriteCase> cases = {
      {E::VariableNotFound{"x", "return"}, {"Variable 'x' not found", " (return)"}},
      {E::TypeMismatch{"A", "C", "f"}, {"Type mismatch: expected A, got C", " (in f)"}},
      {E::TypeMismatch{"A", "C", std::nullopt}, {"Type mismatch: expected A, got C"}},
      {E::InvalidPattern{"p", "r"}, {"Invalid pattern 'p': r"}},
  };
  for (const auto& c : cases) {
    // A fresh list for each row keeps pieces of one error out of the next comparison.
    std::vector<std::string> pieces;
    // The callback copies each piece, since the reference need not outlive the call.
    c.error.fmt([&](const std::string& p) { pieces.push_back(p); });
    EXPECT_EQ(pieces, c.pieces);
  }
}

}  // namespace
}  // namespace velmora

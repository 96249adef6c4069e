// Every fixed text of the binding layer, in one place.
#pragma once

namespace velmora::msg {

inline constexpr const char kAlreadyMutablyBorrowed[] = "Already mutably borrowed";
inline constexpr const char kAlreadyBorrowed[] = "Already borrowed";
inline constexpr const char kCantDeleteAttribute[] = "can't delete attribute";
inline constexpr const char kNoExceptionSet[] = "attempted to fetch exception but none was set";
inline constexpr const char kApiCallFailed[] = "Python API call failed";
inline constexpr const char kDictChangedSize[] = "dictionary changed size during iteration";
inline constexpr const char kDictKeysChanged[] = "dictionary keys changed during iteration";
inline constexpr const char kFinalizing[] = "Cannot attach to the Python interpreter while it is finalizing.";
inline constexpr const char kUnknownTypeName[] = "<failed to extract type name>";
inline constexpr const char kExpectedType[] = "Expected Variable or Application";
inline constexpr const char kInitClass[] = "An error occurred while initializing class ";
inline constexpr const char kAllAppend[] = "could not append __name__ to __all__";
inline constexpr const char kSubinterpreters[] =
    "velmora does not support subinterpreters: it can only be imported once per process, "
    "in the interpreter that first imported it";

// The cast message, "'{type}' object cannot be cast as '{target}'", and the
// targets that are not classes of the module.
inline constexpr const char kCastOpen[] = "'";
inline constexpr const char kCastMiddle[] = "' object cannot be cast as '";
inline constexpr const char kCastClose[] = "'";
inline constexpr const char kTargetStr[] = "str";
inline constexpr const char kTargetBool[] = "bool";
inline constexpr const char kTargetDict[] = "dict";

// A numpy boolean type without a boolean slot: "object of type '{type}' does
// not define a '__bool__' conversion".
inline constexpr const char kNoBoolOpen[] = "object of type '";
inline constexpr const char kNoBoolClose[] = "' does not define a '__bool__' conversion";

// The argument prefix, "argument '{name}': {message}", as a format of
// PyUnicode_FromFormat.
inline constexpr const char kArgumentPrefixFormat[] = "argument '%s': %U";

// The argument parser. The full name of a callable is "{class}.{function}()".
inline constexpr const char kFullNameDot[] = ".";
inline constexpr const char kFullNameEnd[] = "()";
// "{f} takes {n} positional arguments but {m} {verb} given", or with
// "from {min} to {max}" in place of {n}.
inline constexpr const char kTakes[] = " takes ";
inline constexpr const char kTakesFrom[] = "from ";
inline constexpr const char kTakesTo[] = " to ";
inline constexpr const char kPositionalBut[] = " positional arguments but ";
inline constexpr const char kWas[] = " was";
inline constexpr const char kWere[] = " were";
inline constexpr const char kGiven[] = " given";
// "{f} {what} '{name}'": formats for a str name and for any other key.
inline constexpr const char kKeywordErrorFormat[] = "%s %s '%U'";
inline constexpr const char kKeywordErrorFormatNotStr[] = "%s %s '%S'";
inline constexpr const char kUnexpectedKeyword[] = "got an unexpected keyword argument";
inline constexpr const char kMultipleValues[] = "got multiple values for argument";
// "{f} missing {k} required positional {noun}: 'a', 'b', and 'c'".
inline constexpr const char kMissing[] = " missing ";
inline constexpr const char kRequiredPositional[] = " required positional ";
inline constexpr const char kArgument[] = "argument";
inline constexpr const char kArguments[] = "arguments";
inline constexpr const char kNamesStart[] = ": ";
inline constexpr const char kNamesComma[] = ",";
inline constexpr const char kNamesSpace[] = " ";
inline constexpr const char kNamesAnd[] = "and ";
inline constexpr const char kNameQuote[] = "'";

// Class objects.
inline constexpr const char kClassNotInBuild[] = "class is not part of this build";
// "failed to create type object for `{name}`"; "?" for a class without a
// description.
inline constexpr const char kTypeObjectFailedOpen[] = "failed to create type object for `";
inline constexpr const char kTypeObjectFailedClose[] = "`";
inline constexpr const char kUnknownClassName[] = "?";

// Internal failures. The report: an empty line, "thread '{name}' failed at
// {file}:{line}:{column}:", the message on its own line, and on the first
// report without a stack trace the note.
inline constexpr const char kUnknownNativeException[] = "unknown native exception";
inline constexpr const char kMainThread[] = "main";
inline constexpr const char kUnnamedThread[] = "<unnamed>";
inline constexpr const char kReportThread[] = "\nthread '";
inline constexpr const char kReportFailedAt[] = "' failed at ";
inline constexpr const char kReportSeparator[] = ":";
inline constexpr const char kReportLocationEnd[] = ":\n";
inline constexpr const char kReportLineEnd[] = "\n";
inline constexpr const char kReportBacktraceNote[] =
    "note: run with the environment variable VELMORA_BACKTRACE=1 to display a native stack trace\n";
inline constexpr const char kReportBacktrace[] = "stack backtrace:\n";
// The message of a resumed internal failure whose text cannot be read, and
// the banner written before its Python stack trace.
inline constexpr const char kUnknownFailure[] = "unknown";
inline constexpr const char kResumedFailureBanner[] =
    "--- An internal failure is resumed after being fetched from Python\n"
    "--- Python stack trace below\n";
inline constexpr const char kFatalNoFailureClass[] = "velmora: cannot create the internal-failure exception class";
inline constexpr const char kFatalNoFailure[] = "velmora: cannot raise an internal failure";

// Term application: the texts of its type mismatches.
inline constexpr const char kExpectedFunctionType[] = "application type (A -> B)";
inline constexpr const char kInTermApplication[] = "term application";
inline constexpr const char kInFunctionApplication[] = "function application";

// Query variable names.
inline constexpr const char kVariableNameRequired[] = "Variable name required";
inline constexpr const char kExpectedVariableName[] = "Expected string variable name";
inline constexpr const char kInVariableExtraction[] = "variable extraction";

}  // namespace velmora::msg

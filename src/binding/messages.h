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

}  // namespace velmora::msg

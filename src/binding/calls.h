// The call description of every callable of the module that takes
// parameters. Methods without parameters (uid, Graph.query,
// Query.return_count, Query.execute) have none: the interpreter refuses
// their arguments itself.
#pragma once

#include "binding/args.h"

namespace velmora::calls {

namespace names {
// Each descriptor keeps a span over one of these arrays, not a copy, so they need static storage.
// The order of the entries fixes the slot numbers.
inline constexpr const char* kName[] = {"name"};
inline constexpr const char* kLeftRight[] = {"left", "right"};
inline constexpr const char* kNameType[] = {"name", "type"};
inline constexpr const char* kOther[] = {"other"};
// Shared by TypeSchema, PathPattern and Query descriptions, so changing this word changes the
// keyword that all of them accept.
inline constexpr const char* kPattern[] = {"pattern"};
inline constexpr const char* kType[] = {"type"};
inline constexpr const char* kTypeProperties[] = {"type", "properties"};
inline constexpr const char* kEdgeNew[] = {"term", "start", "end", "properties"};
inline constexpr const char* kNodePatternNew[] = {"variable", "type", "type_schema", "properties"};
inline constexpr const char* kEdgePatternNew[] = {"variable", "term", "term_type_schema", "properties", "direction"};
inline constexpr const char* kGraph[] = {"graph"};
// Used after one positional parameter, so slots start at 1: "node" is slot 1, "start" slot 3 and
// "properties" slot 9. That makes ten of the twelve slots that kMaxParams allows.
inline constexpr const char* kMatchKw[] = {"node", "edge", "start", "end", "type", "type_schema",
                                           "term", "term_type_schema", "properties"};
inline constexpr const char* kCondition[] = {"condition"};
inline constexpr const char* kCreateKw[] = {"node", "edge", "type", "term", "start", "end", "properties"};
inline constexpr const char* kSet[] = {"variable", "properties"};
inline constexpr const char* kDetach[] = {"detach"};
// The same nine names as in kMatchKw but in another order: "start" is slot 7 here and slot 3
// there, so slot numbers cannot be carried over from one to the other.
inline constexpr const char* kMergeKw[] = {"node", "edge", "type", "type_schema", "term",
                                           "term_type_schema", "start", "end", "properties"};
inline constexpr const char* kOrderBy[] = {"variable", "key", "ascending"};
inline constexpr const char* kCount[] = {"count"};
}  // namespace names

// The number is how many leading parameters must be given, and the empty braces mean no
// keyword-only ones. A positional parameter can still be passed by name, as in Variable(name="A").
inline constexpr CallDesc kVariableNew{"Variable", "__new__", names::kName, 1, {}};
inline constexpr CallDesc kApplicationNew{"Application", "__new__", names::kLeftRight, 2, {}};
inline constexpr CallDesc kTermNew{"Term", "__new__", names::kNameType, 2, {}};
inline constexpr CallDesc kTermCall{"Term", "__call__", names::kOther, 1, {}};
inline constexpr CallDesc kTypeSchemaNew{"TypeSchema", "__new__", names::kPattern, 1, {}};
inline constexpr CallDesc kTypeSchemaMatches{"TypeSchema", "matches", names::kType, 1, {}};
inline constexpr CallDesc kTypeSchemaCapture{"TypeSchema", "capture", names::kType, 1, {}};
inline constexpr CallDesc kNodeNew{"Node", "__new__", names::kTypeProperties, 1, {}};
// The first three are required; without `properties`, slot 3 stays null.
inline constexpr CallDesc kEdgeNew{"Edge", "__new__", names::kEdgeNew, 3, {}};
// No named parameters and no star, so any argument at all is refused.
inline constexpr CallDesc kGraphNew{"Graph", "__new__", {}, 0, {}};
inline constexpr CallDesc kNodePatternNew{"NodePattern", "__new__", names::kNodePatternNew, 0, {}};
inline constexpr CallDesc kEdgePatternNew{"EdgePattern", "__new__", names::kEdgePatternNew, 0, {}};
inline constexpr CallDesc kPathPatternNew{"PathPattern", "__new__", names::kPattern, 0, {}};
inline constexpr CallDesc kPathPatternAddNode{"PathPattern", "add_node", names::kPattern, 1, {}};
inline constexpr CallDesc kPathPatternAddEdge{"PathPattern", "add_edge", names::kPattern, 1, {}};
inline constexpr CallDesc kPathPatternParse{"PathPattern", "parse", names::kPattern, 1, {}};
inline constexpr CallDesc kQueryNew{"Query", "__new__", names::kGraph, 1, {}};
// With nothing required, the parser accepts the pattern, the keywords, both or neither; the
// description sets no rule on combining them.
inline constexpr CallDesc kQueryMatch{"Query", "match", names::kPattern, 0, names::kMatchKw};
inline constexpr CallDesc kQueryWhere{"Query", "where", names::kCondition, 1, {}};
// Every positional argument goes to star(). The star name is not searched for keywords, so
// `variables=` is refused as unexpected.
inline constexpr CallDesc kQueryReturn{"Query", "return_", {}, 0, {}, "variables"};
inline constexpr CallDesc kQueryReturnDistinct{"Query", "return_distinct", {}, 0, {}, "variables"};
inline constexpr CallDesc kQueryCreate{"Query", "create", names::kPattern, 0, names::kCreateKw};
inline constexpr CallDesc kQuerySet{"Query", "set", names::kSet, 2, {}};
// With no positional parameters, `detach` is slot 0 and can be given only by name: in delete("n",
// True) the True joins the star arguments.
inline constexpr CallDesc kQueryDelete{"Query", "delete", {}, 0, names::kDetach, "variables"};
inline constexpr CallDesc kQueryMerge{"Query", "merge", names::kPattern, 0, names::kMergeKw};
inline constexpr CallDesc kQueryWith{"Query", "with_", {}, 0, {}, "variables"};
// `ascending` is the optional one, in slot 2.
inline constexpr CallDesc kQueryOrderBy{"Query", "order_by", names::kOrderBy, 2, {}};
inline constexpr CallDesc kQueryLimit{"Query", "limit", names::kCount, 1, {}};
inline constexpr CallDesc kQuerySkip{"Query", "skip", names::kCount, 1, {}};

}  // namespace velmora::calls

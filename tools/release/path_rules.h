// Why the launcher would drop or misread a relative path of a manifest. The
// launcher's own parser decides; these texts only explain its decision to
// the operator.
#pragma once

#include <string>
#include <string_view>

namespace miren::tools {

enum class ManifestPathKind { kFile, kRemove, kPrune };

// `path` with every '/' turned into '\', as the launcher's parser reads it.
std::string WithBackslashes(std::string_view path);

// The reason a '\'-separated path would not come back unchanged from the
// launcher's parser, or an empty text when it would.
std::string DescribePathProblem(std::string_view path, ManifestPathKind kind);

// Why the launcher's file cache would lose the entry of a file listed under
// this path (clients then hash the file again on every run), or an empty
// text when it keeps it.
std::string DescribeFileCacheProblem(std::string_view path);

// True when the launcher's parser reads the line "<keyword> <path>" (or, for
// files, a file line with that path) back with exactly this path.
bool ParserKeepsPath(std::string_view path, ManifestPathKind kind);

}  // namespace miren::tools

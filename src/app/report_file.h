// Report files of the headless modes, under the base folder's "launcher\".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace miren {

// Creates "launcher\" when needed and replaces "launcher\<name>" with the
// lines, each ending in CR LF on every target so reports compare byte for
// byte. The report is replaced whole, never written through a link or into
// a pipe. False when the file cannot be written; callers skip the report then.
bool WriteReportFile(std::string_view baseFolder, std::string_view name,
                     const std::vector<std::string>& lines);

// Removes "launcher\<name>", so a run that dies before its report leaves
// none rather than the last run's.
void RemoveReportFile(std::string_view baseFolder, std::string_view name);

}  // namespace miren

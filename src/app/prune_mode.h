// The headless prune modes: "/prunecheck " (dry run) and "/prune ".
#pragma once

#include <string>
#include <string_view>

namespace miren {

// Reads the manifest file, prunes the game folder (or lists what would go)
// and writes "launcher\prune-check.txt" or "launcher\prune-done.txt".
void RunPruneMode(std::string_view baseFolder, const std::string& manifestPath, bool dryRun);

}  // namespace miren

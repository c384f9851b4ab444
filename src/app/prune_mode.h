// The headless prune modes: "/prunecheck " (dry run) and "/prune ".
#pragma once

#include <string>
#include <string_view>

#include "common/log.h"

namespace miren {

// Reads the manifest file, prunes the game folder (or lists what would go)
// and writes "launcher\prune-check.txt" or "launcher\prune-done.txt".
// Warnings about the settings go to standard error and `log`.
void RunPruneMode(std::string_view baseFolder, const std::string& manifestPath, bool dryRun,
                  Log* log = nullptr);

}  // namespace miren

// Targets a manifest file entry may not be downloaded to, whatever its digest.
#pragma once

#include <string>
#include <string_view>

#include "patch/manifest.h"

namespace miren {

// Why gameFolder + entry.path must be left alone, or an empty text:
// "cannot replace a folder with a file: " + path when a folder stands there
// (it would be moved aside whole), "cannot replace the launcher's own file: "
// + path for the launcher's state, or, where Windows' naming rules hold,
// "Windows cannot hold the name " + name + ": " + path.
std::string WhyTargetIsRefused(std::string_view gameFolder, const ManifestFile& entry);

}  // namespace miren

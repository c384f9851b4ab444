// What the headless modes check a manifest against before it touches the
// game folder: the "[Patch] PublicKey" of the launcher's settings.
#pragma once

#include <string_view>

#include "gamefiles/ini_document.h"
#include "patch/manifest_trust.h"

namespace miren {

ManifestTrust ConfiguredTrust(const CIniDocument& settings, std::string_view baseFolder);

}  // namespace miren

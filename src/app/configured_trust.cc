#include "app/configured_trust.h"

#include <string>

#include "common/text.h"

namespace miren {

ManifestTrust ConfiguredTrust(const CIniDocument& settings, std::string_view baseFolder) {
  return {std::string(TrimSpace(settings.GetString("Patch", "PublicKey", ""))),
          std::string(baseFolder)};
}

}  // namespace miren

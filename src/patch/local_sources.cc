#include "patch/local_sources.h"

#include <unordered_set>

#include "common/text.h"
#include "platform/paths.h"

namespace miren {

LocalSources FindLocalSources(const PatchRunContext& context, const FileCache& cache,
                              const std::vector<std::size_t>& needed) {
  LocalSources sources;
  const std::vector<ManifestFile>& files = context.manifest.files;
  if (context.delta) {
    for (const ManifestDelta& delta : context.manifest.deltas) {
      sources.deltas.emplace(delta.path, &delta);
    }
  }
  std::unordered_set<std::string> wanted;
  std::unordered_set<std::string> neededKeys;
  for (std::size_t i : needed) {
    wanted.insert(files[i].md5.str());
    neededKeys.insert(LowerAscii(files[i].path));
  }
  // The manifest's own spelling first: the cache keys are lower-cased.
  std::unordered_set<std::string> offered;
  for (const ManifestFile& file : files) {
    const std::string key = LowerAscii(file.path);
    if (neededKeys.contains(key) || !wanted.contains(file.md5.str())) continue;
    if (offered.insert(key).second) {
      sources.copies.emplace(file.md5.str(), platform::NativePath(context.gameFolder, file.path));
    }
  }
  for (const auto& [key, entry] : cache) {
    const std::string md5 = entry.md5.str();
    if (neededKeys.contains(std::string(key)) || !wanted.contains(md5)) continue;
    if (offered.insert(std::string(key)).second) {
      sources.copies.emplace(md5, platform::NativePath(context.gameFolder, key));
    }
  }
  return sources;
}

}  // namespace miren

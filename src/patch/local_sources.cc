#include "patch/local_sources.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "common/text.h"
#include "platform/paths.h"

namespace miren {
namespace {

// Marks of the first entry of each path (without case).
enum FileMark : std::uint8_t {
  kNeededPath = 1,  // the path is needed
  kOffered = 2,     // the path is offered as a copy
};

// The digests the needed files want, as sorted hashes: a large run holds no
// text per file. A hash that matches by chance only adds a source nobody asks for.
class WantedDigests {
 public:
  void Add(const DigestText& digest) { hashes_.push_back(Hash(digest)); }
  void Seal() { std::sort(hashes_.begin(), hashes_.end()); }
  bool Contains(const DigestText& digest) const {
    return std::binary_search(hashes_.begin(), hashes_.end(), Hash(digest));
  }

 private:
  static std::size_t Hash(const DigestText& digest) {
    return std::hash<std::string_view>()(digest.view());
  }
  std::vector<std::size_t> hashes_;
};

}  // namespace

LocalSources FindLocalSources(const PatchRunContext& context, const FileCache& cache,
                              const ManifestFileIndexes& needed) {
  LocalSources sources;
  const ManifestFileList& files = context.manifest.files;
  if (context.delta) {
    for (const ManifestDelta& delta : context.manifest.deltas) {
      sources.deltas.emplace(delta.path, &delta);
    }
  }
  std::vector<std::uint8_t> marks(files.size(), 0);
  for (const std::uint32_t i : needed) marks[files.FindWithoutCase(files.Path(i))] |= kNeededPath;
  // Only files not needed can be copied: a manifest path not needed, or a
  // cached file the manifest does not list. When there is none, no digest
  // is worth collecting.
  bool anyOffer = cache.UnlistedKeyCount() > 0;
  for (std::size_t i = 0; i < files.size() && !anyOffer; ++i) {
    anyOffer = files.FindWithoutCase(files.Path(i)) == i && (marks[i] & kNeededPath) == 0;
  }
  if (!anyOffer) return sources;
  WantedDigests wanted;
  for (const std::uint32_t i : needed) {
    wanted.Add(files.Md5(i));
  }
  wanted.Seal();
  // The manifest's own spelling first: the cache keys are lower-cased. A
  // path listed twice is offered once.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files.FindWithoutCase(files.Path(i)) != i || (marks[i] & kNeededPath) != 0) continue;
    const DigestText md5 = files.Md5(i);
    if (!wanted.Contains(md5)) continue;
    marks[i] |= kOffered;
    sources.copies.emplace(md5.str(), platform::NativePath(context.gameFolder, files.Path(i)));
  }
  for (const auto& [key, entry] : cache) {
    const std::size_t listed = files.FindWithoutCase(key);
    if (listed != ManifestFileList::npos && marks[listed] != 0) continue;
    if (!wanted.Contains(entry.md5)) continue;
    sources.copies.emplace(entry.md5.str(), platform::NativePath(context.gameFolder, key));
  }
  return sources;
}

}  // namespace miren

#include "tools/release/chunk_dictionary.h"

#include <algorithm>

#include "patch/delta/store_layout.h"
#include "patch/manifest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "platform/zstd_compress.h"
#include "platform/zstd_dictionary.h"
#include "tools/release/delta_store.h"

namespace miren::tools {
namespace {

// Quick enough to sort compressible chunks from the others.
constexpr int kScreeningLevel = 1;

std::string InStore(const std::string& root, std::string_view storePath) {
  return platform::NativePath(root, delta::StorePathForNative(storePath));
}

}  // namespace

DictionarySampler::DictionarySampler(std::uint64_t fileSize, std::uint32_t averageChunk) {
  // Twice the samples needed are looked at, in case half do not compress.
  const std::uint64_t chunks = fileSize / averageChunk + 1;
  const std::uint64_t wanted = 2 * kDictionarySampleBytes / averageChunk;
  stride_ = static_cast<std::size_t>(std::max<std::uint64_t>(1, chunks / wanted));
}

void DictionarySampler::Offer(std::size_t position, std::string_view bytes) {
  if (position % stride_ != 0) return;
  ++looked_;
  const std::optional<std::string> frame = platform::ZstdCompress(bytes, kScreeningLevel);
  if (!frame || !CompressionPays(bytes.size(), frame->size())) return;
  compressible_ += bytes.size();
  if (samples_.size() + bytes.size() > 2 * kDictionarySampleBytes) return;
  samples_.append(bytes);
  sizes_.push_back(bytes.size());
}

std::optional<std::string> DictionarySampler::Train() const {
  if (compressible_ * stride_ < kMinDictionaryContent) return std::nullopt;
  // An even spread of at most kDictionarySampleBytes.
  const std::size_t step = samples_.size() / kDictionarySampleBytes + 1;
  std::string chosen;
  std::vector<std::size_t> sizes;
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    if (i % step == 0) {
      chosen.append(samples_, at, sizes_[i]);
      sizes.push_back(sizes_[i]);
    }
    at += sizes_[i];
  }
  return platform::ZstdTrainDictionary(chosen, sizes, kDictionaryCapacity);
}

delta::IndexDictionary DescribeDictionary(std::string_view bytes) {
  delta::IndexDictionary dictionary;
  dictionary.size = static_cast<std::uint32_t>(bytes.size());
  platform::ComputeSha256(bytes.data(), bytes.size(), &dictionary.sha256);
  return dictionary;
}

bool StoreHoldsDictionary(const std::string& root, const delta::IndexDictionary& dictionary) {
  std::string bytes;
  const std::string path =
      InStore(root, delta::DictionaryStorePath(platform::Sha256Hex(dictionary.sha256)));
  return dictionary.present() && platform::ReadWholeFile(path, &bytes) &&
         DescribeDictionary(bytes) == dictionary;
}

std::map<std::string, delta::IndexDictionary> LiveDictionaries(const std::string& root) {
  std::map<std::string, delta::IndexDictionary> dictionaries;
  std::string text;
  PatchManifest live;
  if (!platform::ReadWholeFile(root + "manifest.txt", &text) || !ParseManifest(text, &live)) {
    return dictionaries;
  }
  for (const ManifestDelta& line : live.deltas) {
    std::string bytes;
    delta::TopIndex top;
    std::string error;
    if (platform::ReadWholeFile(InStore(root, delta::IndexStorePath(line.indexSha256)), &bytes) &&
        delta::DecodeTopIndex(bytes, &top, &error) && top.dictionary.present()) {
      dictionaries[line.path] = top.dictionary;
    }
  }
  return dictionaries;
}

}  // namespace miren::tools

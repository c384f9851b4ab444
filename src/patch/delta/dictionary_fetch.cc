#include "patch/delta/dictionary_fetch.h"

#include "patch/delta/store_layout.h"

namespace miren::delta {

bool FetchDictionary(ChunkFetcher& fetcher, const IndexDictionary& dictionary,
                     std::atomic<std::uint64_t>* fetchedBytes,
                     std::unique_ptr<platform::ZstdDecoderDictionary>* loaded, std::string* error) {
  if (!dictionary.present() || dictionary.size > kMaxDictionaryBytes) {
    *error = "bad chunk index: dictionary size out of range";
    return false;
  }
  const std::string hex = platform::Sha256Hex(dictionary.sha256);
  std::string body;
  const bool fetched = fetcher.Fetch(DictionaryStorePath(hex), dictionary.size, &body, error);
  if (fetchedBytes != nullptr) fetchedBytes->fetch_add(body.size());
  if (!fetched) return false;
  platform::Sha256Digest digest;
  if (body.size() != dictionary.size ||
      !platform::ComputeSha256(body.data(), body.size(), &digest) || digest != dictionary.sha256) {
    *error = "dictionary " + hex + " is not the one its index names";
    return false;
  }
  *loaded = platform::ZstdDecoderDictionary::Load(body);
  if (!*loaded) {
    *error = "dictionary " + hex + " is not a zstd dictionary";
    return false;
  }
  return true;
}

}  // namespace miren::delta

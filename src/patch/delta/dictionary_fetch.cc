/*
 * Checks the size an index gives for its dictionary, fetches the body by digest and loads it for
 * the decoder.
 */
#include "patch/delta/dictionary_fetch.h"

#include "patch/delta/store_layout.h"

namespace miren::delta {

bool FetchDictionary(ChunkFetcher& fetcher, const IndexDictionary& dictionary,
                     std::atomic<std::uint64_t>* fetchedBytes,
                     std::unique_ptr<platform::ZstdDecoderDictionary>* loaded, std::string* error) {
  // Also reached when a chunk is marked as needing a dictionary but the index has none.
  if (!dictionary.present() || dictionary.size > kMaxDictionaryBytes) {
    *error = "bad chunk index: dictionary size out of range";
    return false;
  }
  const std::string hex = platform::Sha256Hex(dictionary.sha256);
  std::string body;
  if (!FetchNamedObject(fetcher, DictionaryStorePath(hex), dictionary.size, hex, fetchedBytes,
                        &body, error, "dictionary " + hex + " is not the one its index names")) {
    return false;
  }
  *loaded = platform::ZstdDecoderDictionary::Load(body);
  // The digest only proves these are the bytes the index names, not that they load.
  if (!*loaded) {
    *error = "dictionary " + hex + " is not a zstd dictionary";
    return false;
  }
  return true;
}

}  // namespace miren::delta

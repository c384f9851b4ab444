// The zstd dictionary of a file's chunks: trained from samples of the
// file's compressible chunks the first time the file is stored, and kept
// from then on while the live manifest's index of the file names it, so
// that the chunks of earlier releases keep their frames. Chunks new since
// the dictionary are compressed without it: an update, which fetches only
// those, then needs no dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/delta/chunk_index.h"

namespace miren::tools {

// Most bytes of a trained dictionary (zstd's usual size).
inline constexpr std::size_t kDictionaryCapacity = 112640;
// Bytes of samples it is trained on, at most (zstd asks for about 100 times its size).
inline constexpr std::size_t kDictionarySampleBytes = 100 * kDictionaryCapacity;
// A file whose compressible chunks hold less than this (as its samples
// tell) gets no dictionary: it would cost more than it saves.
inline constexpr std::uint64_t kMinDictionaryContent = 32 * kDictionaryCapacity;

// Takes every chunk of a file as it is cut, keeps an even spread of the
// compressible ones, and trains a dictionary on them.
class DictionarySampler {
 public:
  explicit DictionarySampler(std::uint64_t fileSize, std::uint32_t averageChunk);
  void Offer(std::size_t position, std::string_view bytes);
  // Nothing when the file is not worth a dictionary or zstd cannot train one.
  std::optional<std::string> Train() const;

 private:
  std::size_t stride_ = 1;  // every stride_-th chunk is looked at
  std::uint64_t looked_ = 0;
  std::uint64_t compressible_ = 0;
  std::string samples_;
  std::vector<std::size_t> sizes_;
};

// The dictionary of `bytes`: its size and SHA-256.
delta::IndexDictionary DescribeDictionary(std::string_view bytes);

// True when the store under `root` holds `dictionary` whole (size and SHA-256).
bool StoreHoldsDictionary(const std::string& root, const delta::IndexDictionary& dictionary);

// The dictionaries that the indexes of the manifest in place at `root`
// name, by the path of their file; empty without a manifest.
std::map<std::string, delta::IndexDictionary> LiveDictionaries(const std::string& root);

}  // namespace miren::tools

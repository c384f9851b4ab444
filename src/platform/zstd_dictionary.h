// zstd dictionaries: the decoder's, for frames made with one, and the
// compressor's side (training one from samples, compressing with it) for
// the operator toolkit.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miren::platform {

struct ZstdDecoderDictionaryState;

// A dictionary ready for decompression; shared by threads, read only.
class ZstdDecoderDictionary {
 public:
  // Null when `bytes` is not a zstd dictionary (its magic and tables).
  static std::unique_ptr<ZstdDecoderDictionary> Load(std::string_view bytes);
  // Made by Load, the only place that fills a state.
  explicit ZstdDecoderDictionary(std::unique_ptr<ZstdDecoderDictionaryState> state);
  ~ZstdDecoderDictionary();
  ZstdDecoderDictionary(const ZstdDecoderDictionary&) = delete;
  ZstdDecoderDictionary& operator=(const ZstdDecoderDictionary&) = delete;

  const ZstdDecoderDictionaryState& state() const { return *state_; }

 private:
  std::unique_ptr<ZstdDecoderDictionaryState> state_;
};

struct ZstdCompressorDictionaryState;

// A dictionary ready for compression at one level; shared by threads.
class ZstdCompressorDictionary {
 public:
  static std::unique_ptr<ZstdCompressorDictionary> Load(std::string_view bytes, int level);
  // Made by Load, the only place that fills a state.
  explicit ZstdCompressorDictionary(std::unique_ptr<ZstdCompressorDictionaryState> state);
  ~ZstdCompressorDictionary();
  ZstdCompressorDictionary(const ZstdCompressorDictionary&) = delete;
  ZstdCompressorDictionary& operator=(const ZstdCompressorDictionary&) = delete;

  // One frame of `content` made with the dictionary (its ID and the content
  // size in the header); nothing when compression fails.
  std::optional<std::string> Compress(std::string_view content) const;

 private:
  std::unique_ptr<ZstdCompressorDictionaryState> state_;
};

// A dictionary of at most `capacity` bytes trained on `samples` (the
// concatenation of pieces of the given sizes); nothing when zstd finds too
// little to train on.
std::optional<std::string> ZstdTrainDictionary(std::string_view samples,
                                               const std::vector<std::size_t>& sizes,
                                               std::size_t capacity);

}  // namespace miren::platform

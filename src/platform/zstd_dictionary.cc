#include "platform/zstd_dictionary.h"

#include <zdict.h>
#include <zstd.h>

#include "platform/zstd_dictionary_state.h"

namespace miren::platform {

ZstdDecoderDictionaryState::~ZstdDecoderDictionaryState() { ZSTD_freeDDict(ddict); }

std::unique_ptr<ZstdDecoderDictionary> ZstdDecoderDictionary::Load(std::string_view bytes) {
  // Only a trained dictionary (its magic and an ID, which frames name): any
  // other bytes would be taken as raw content, whose tables are never checked.
  if (ZSTD_getDictID_fromDict(bytes.data(), bytes.size()) == 0) return nullptr;
  auto state = std::make_unique<ZstdDecoderDictionaryState>();
  state->ddict = ZSTD_createDDict(bytes.data(), bytes.size());
  if (state->ddict == nullptr) return nullptr;
  return std::make_unique<ZstdDecoderDictionary>(std::move(state));
}

ZstdDecoderDictionary::ZstdDecoderDictionary(std::unique_ptr<ZstdDecoderDictionaryState> state)
    : state_(std::move(state)) {}
ZstdDecoderDictionary::~ZstdDecoderDictionary() = default;

struct ZstdCompressorDictionaryState {
  ~ZstdCompressorDictionaryState() { ZSTD_freeCDict(cdict); }
  ZSTD_CDict* cdict = nullptr;
};

namespace {

struct CCtxDeleter {
  void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

}  // namespace

std::unique_ptr<ZstdCompressorDictionary> ZstdCompressorDictionary::Load(std::string_view bytes,
                                                                         int level) {
  auto state = std::make_unique<ZstdCompressorDictionaryState>();
  state->cdict = ZSTD_createCDict(bytes.data(), bytes.size(), level);
  if (state->cdict == nullptr) return nullptr;
  return std::make_unique<ZstdCompressorDictionary>(std::move(state));
}

ZstdCompressorDictionary::ZstdCompressorDictionary(
    std::unique_ptr<ZstdCompressorDictionaryState> state)
    : state_(std::move(state)) {}
ZstdCompressorDictionary::~ZstdCompressorDictionary() = default;

std::optional<std::string> ZstdCompressorDictionary::Compress(std::string_view content) const {
  std::unique_ptr<ZSTD_CCtx, CCtxDeleter> context(ZSTD_createCCtx());
  if (!context) return std::nullopt;
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  // The dictionary's ID and the content size go into the frame header.
  const size_t written = ZSTD_compress_usingCDict(context.get(), frame.data(), frame.size(),
                                                  content.data(), content.size(), state_->cdict);
  if (ZSTD_isError(written)) return std::nullopt;
  frame.resize(written);
  return frame;
}

std::optional<std::string> ZstdTrainDictionary(std::string_view samples,
                                               const std::vector<std::size_t>& sizes,
                                               std::size_t capacity) {
  std::size_t total = 0;
  for (std::size_t size : sizes) total += size;
  if (sizes.empty() || total != samples.size()) return std::nullopt;
  std::string dictionary(capacity, '\0');
  const size_t written = ZDICT_trainFromBuffer(dictionary.data(), dictionary.size(), samples.data(),
                                               sizes.data(), static_cast<unsigned>(sizes.size()));
  if (ZDICT_isError(written)) return std::nullopt;
  dictionary.resize(written);
  return dictionary;
}

}  // namespace miren::platform

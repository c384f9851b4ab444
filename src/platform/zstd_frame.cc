#include "platform/zstd_frame.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

#include "platform/zstd_dictionary.h"
#include "platform/zstd_dictionary_state.h"

namespace miren::platform {
namespace {

struct DStreamDeleter {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

bool Fail(std::vector<std::uint8_t>* out) {
  out->clear();
  out->shrink_to_fit();
  return false;
}

}  // namespace

std::optional<std::uint64_t> ZstdFrameContentSize(const void* frame, std::size_t size) {
  const unsigned long long contentSize = ZSTD_getFrameContentSize(frame, size);
  if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR) {
    return std::nullopt;
  }
  return contentSize;
}

bool ZstdDecompressUpTo(const void* frame, std::size_t size, std::size_t limit,
                        std::vector<std::uint8_t>* out, const ZstdDecoderDictionary* dictionary) {
  out->clear();
  std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream(ZSTD_createDStream());
  if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get()))) return Fail(out);
  // After the initialisation, which forgets any dictionary.
  if (dictionary != nullptr &&
      ZSTD_isError(ZSTD_DCtx_refDDict(stream.get(), dictionary->state().ddict))) {
    return Fail(out);
  }
  ZSTD_inBuffer input{frame, size, 0};
  // Each step appends at most one block's worth, so memory follows what
  // the data really holds.
  const std::size_t step = ZSTD_DStreamOutSize();
  for (;;) {
    const std::size_t before = out->size();
    const std::size_t room = std::min(step, limit - before + 1);
    out->resize(before + room);
    ZSTD_outBuffer output{out->data() + before, room, 0};
    const std::size_t left = ZSTD_decompressStream(stream.get(), &output, &input);
    out->resize(before + output.pos);
    if (ZSTD_isError(left) || out->size() > limit) return Fail(out);
    if (left == 0) return input.pos == input.size ? true : Fail(out);    // the frame is whole
    if (input.pos == input.size && output.pos < room) return Fail(out);  // cut short
  }
}

}  // namespace miren::platform

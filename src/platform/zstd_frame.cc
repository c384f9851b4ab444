#include "platform/zstd_frame.h"

#include <zstd.h>

namespace miren::platform {

std::optional<std::uint64_t> ZstdFrameContentSize(const void* frame, std::size_t size) {
  const unsigned long long contentSize = ZSTD_getFrameContentSize(frame, size);
  if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR) {
    return std::nullopt;
  }
  return contentSize;
}

std::optional<std::size_t> ZstdDecompress(void* out, std::size_t capacity, const void* frame,
                                          std::size_t size) {
  const std::size_t produced = ZSTD_decompress(out, capacity, frame, size);
  if (ZSTD_isError(produced)) return std::nullopt;
  return produced;
}

}  // namespace miren::platform

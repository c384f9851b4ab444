#include "platform/zstd_compress.h"

#include <zstd.h>

namespace miren::platform {

int ZstdMaxLevel() { return ZSTD_maxCLevel(); }

std::optional<std::string> ZstdCompress(std::string_view content, int level) {
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  // The one-shot compressor always writes the content size into the header.
  const size_t written =
      ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), level);
  if (ZSTD_isError(written)) return std::nullopt;
  frame.resize(written);
  return frame;
}

}  // namespace miren::platform

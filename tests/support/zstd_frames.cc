#include "tests/support/zstd_frames.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <memory>

namespace miren::testing {

std::string CompressZstdFrame(std::string_view content, bool declareContentSize) {
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 3);
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, declareContentSize ? 1 : 0);
  std::string frame(ZSTD_compressBound(content.size()), '\0');
  // Streaming with an unknown size keeps the size out of the frame header.
  ZSTD_inBuffer in{content.data(), content.size(), 0};
  ZSTD_outBuffer out{frame.data(), frame.size(), 0};
  if (declareContentSize) ZSTD_CCtx_setPledgedSrcSize(context.get(), content.size());
  const size_t left = ZSTD_compressStream2(context.get(), &out, &in, ZSTD_e_end);
  if (ZSTD_isError(left) || left != 0) {
    ADD_FAILURE() << "zstd could not compress the fixture";
    return std::string();
  }
  frame.resize(out.pos);
  return frame;
}

}  // namespace miren::testing

// The zstd frame decompressor, as the packed container needs it: the content
// size a frame declares, and one-shot decompression into a buffer of that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace miren::platform {

// The content size written in the frame header; nothing when the frame does
// not declare one or is not a zstd frame.
std::optional<std::uint64_t> ZstdFrameContentSize(const void* frame, std::size_t size);

// Decompresses the frame into `out` (room for `capacity` bytes) and returns
// the number of bytes produced; nothing when the frame is damaged or does not
// fit.
std::optional<std::size_t> ZstdDecompress(void* out, std::size_t capacity, const void* frame,
                                          std::size_t size);

}  // namespace miren::platform

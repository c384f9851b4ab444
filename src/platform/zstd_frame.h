// The zstd frame decompressor, as the packed container needs it: the content
// size a frame declares, and decompression that grows its output as the
// content really arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace miren::platform {

class ZstdDecoderDictionary;

// The content size written in the frame header; nothing when the frame does
// not declare one or is not a zstd frame.
std::optional<std::uint64_t> ZstdFrameContentSize(const void* frame, std::size_t size);

// Decompresses the one frame that fills `frame` into `out`, which grows with
// the content produced (a header's claim reserves nothing). False when the
// frame is damaged, incomplete, followed by other bytes, or would produce
// more than `limit` bytes; `out` is then cleared. A frame made with a
// dictionary needs that one as `dictionary`: with none or another it fails.
bool ZstdDecompressUpTo(const void* frame, std::size_t size, std::size_t limit,
                        std::vector<std::uint8_t>* out,
                        const ZstdDecoderDictionary* dictionary = nullptr);

}  // namespace miren::platform

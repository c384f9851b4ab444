// The zstd frame compressor, for the operator toolkit that makes packed
// containers (the launcher itself only decompresses).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace miren::platform {

// The highest compression level zstd offers (the lowest is 1).
int ZstdMaxLevel();

// One zstd frame holding `content`, its content size declared in the frame
// header; nothing when compression fails.
std::optional<std::string> ZstdCompress(std::string_view content, int level);

}  // namespace miren::platform

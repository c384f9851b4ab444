// zstd frames for test fixtures (the launcher itself only decompresses).
#pragma once

#include <string>
#include <string_view>

namespace miren::testing {

// One zstd frame holding `content`; `declareContentSize` false leaves the
// content size out of the frame header.
std::string CompressZstdFrame(std::string_view content, bool declareContentSize = true);

}  // namespace miren::testing

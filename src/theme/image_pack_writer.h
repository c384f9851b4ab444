// Making an image pack: what the operator toolkit ships and what tests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace miren {

struct ImagePackFile {
  std::string name;   // path inside the pack with '/' separators, e.g. "logos/main.png"
  std::string bytes;  // the PNG or JPEG file, stored unchanged
};

// The whole pack file, entries in the given order. False when a name is
// empty, holds a zero byte or is longer than 95 bytes (so that it keeps a
// terminating zero), when there are more than 10000 files, or when the data
// would not fit 32-bit offsets.
bool BuildImagePack(const std::vector<ImagePackFile>& files, std::uint32_t parameter1,
                    std::uint32_t parameter2, std::string* pack, std::string* error);

}  // namespace miren

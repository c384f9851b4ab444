// Reading a disk file block by block, for the digests of files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace miren::platform {

// Hands every block of the file at `path` to `onBlock`. False when it cannot
// be opened or read whole, or is no disk file.
bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const unsigned char*, std::size_t)>& onBlock);

}  // namespace miren::platform

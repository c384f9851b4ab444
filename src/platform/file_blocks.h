// Reading a regular file block by block, for the digests of files. Each
// system reads in its own way (file_digest_*.cc); the digests of whole files
// are written once over it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace miren::platform {

// Hands every block of the file at `path` to `onBlock`. False when it cannot
// be opened or read whole, or is no regular file (on Linux errno says why).
bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const unsigned char*, std::size_t)>& onBlock);

}  // namespace miren::platform

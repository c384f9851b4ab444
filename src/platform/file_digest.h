// Digests of local files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace miren::platform {

inline constexpr std::size_t kDigestBlockBytes = 262144;

// The MD5 digest of a file (native path) as 32 lower-case hexadecimal
// characters; empty when the file cannot be opened or read whole.
std::string ComputeFileMd5(const std::string& path);

// The same, telling `onBlock` the size of every block as it is hashed, so a
// caller can show progress inside a large file.
using DigestProgress = std::function<void(std::size_t bytes)>;
std::string ComputeFileMd5(const std::string& path, const DigestProgress& onBlock);

}  // namespace miren::platform

// Digests of local files.
#pragma once

#include <cstddef>
#include <string>

namespace miren::platform {

inline constexpr std::size_t kDigestBlockBytes = 262144;

// The MD5 digest of a file (native path) as 32 lower-case hexadecimal
// characters; empty when the file cannot be opened or read whole.
std::string ComputeFileMd5(const std::string& path);

}  // namespace miren::platform

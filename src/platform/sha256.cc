#include "platform/sha256.h"

#include "common/text.h"
#include "platform/file_blocks.h"

namespace miren::platform {

std::string Sha256Hex(const Sha256Digest& digest) { return LowerHex(digest.data(), digest.size()); }

std::string Sha256Stream::FinishHex() {
  Sha256Digest digest;
  if (!Finish(&digest)) return {};
  return Sha256Hex(digest);
}

std::string ComputeFileSha256(const std::string& path) {
  Sha256Stream digest;
  const bool read = ReadFileBlocks(
      path, [&](const unsigned char* data, std::size_t size) { digest.Add(data, size); });
  return read ? digest.FinishHex() : std::string();
}

}  // namespace miren::platform

#include "platform/file_digest.h"

#include "platform/file_blocks.h"

namespace miren::platform {

std::string ComputeFileMd5(const std::string& path) { return ComputeFileMd5(path, nullptr); }

std::string ComputeFileMd5(const std::string& path, const DigestProgress& onBlock) {
  Md5Stream digest;
  const bool read = ReadFileBlocks(path, [&](const unsigned char* data, std::size_t size) {
    digest.Add(data, size);
    if (onBlock) onBlock(size);
  });
  return read ? digest.Finish() : std::string();
}

}  // namespace miren::platform

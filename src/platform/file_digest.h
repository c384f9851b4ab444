// Digests of local files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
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

// The MD5 digest of bytes that arrive piece by piece, so data streamed to
// disk is hashed on the way instead of being read back.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  void Add(const void* data, std::size_t size);
  // 32 lower-case hexadecimal characters; empty when hashing failed. Ends
  // the stream: later calls add nothing and return empty.
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace miren::platform

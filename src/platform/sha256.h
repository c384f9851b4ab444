// SHA-256 digests: the strong hash that binds content where MD5 cannot
// (chunk names, signed releases). Hashing runs on the processor's own
// instructions where it has them, through the system's crypto library.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace miren::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// 64 lower-case hexadecimal characters.
std::string Sha256Hex(const Sha256Digest& digest);

// The digest of bytes in memory. False only when the crypto library fails.
bool ComputeSha256(const void* data, std::size_t size, Sha256Digest* digest);

// The digest of a file (native path) as 64 lower-case hexadecimal
// characters; empty when the file cannot be opened or read whole, or is no
// regular file.
std::string ComputeFileSha256(const std::string& path);

// The digest of bytes that arrive piece by piece (a body as it streams).
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void Add(const void* data, std::size_t size);
  // False when hashing failed. Ends the stream: later calls add nothing and
  // fail.
  bool Finish(Sha256Digest* digest);
  // The same as 64 lower-case hexadecimal characters; empty on failure.
  std::string FinishHex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace miren::platform

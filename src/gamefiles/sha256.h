// SHA-256 (FIPS 180-4), the digest behind the cipher's key check of
// encrypted whole files.
#pragma once

#include <cstdint>

namespace miren {

class CSHA {
 public:
  static constexpr int kDigestSize = 32;

  CSHA() { Reset(); }

  // Adds `length` (> 0) bytes to the message.
  void AddData(const char* data, int length);

  // Writes the 32-byte digest of everything added and starts a new message.
  void FinalDigest(char* out);

 private:
  void Reset();
  void Compress(const std::uint8_t* block);

  std::uint32_t state_[8];
  std::uint8_t block_[64];
  std::uint32_t blockUsed_;
  std::uint64_t totalLength_;
};

}  // namespace miren

// Data the chunking tests cut: pseudo-random bytes and small chunk sizes, so
// that a few KiB hold many chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/delta/chunker.h"

namespace miren::delta {

inline std::string Noise(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

inline ChunkParams SmallChunks() {
  ChunkParams params;
  params.minSize = 1024;
  params.avgSize = 4096;
  params.maxSize = 16384;
  return params;
}

}  // namespace miren::delta

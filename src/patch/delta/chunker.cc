#include "patch/delta/chunker.h"

#include <algorithm>
#include <bit>

namespace miren::delta {
namespace {

std::uint64_t SplitMix64(std::uint64_t* state) {
  std::uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top `bits` bits: in a gear hash they depend on the last 64 bytes,
// where the low bits would see only the last few.
std::uint64_t TopBits(unsigned bits) { return bits == 0 ? 0 : ~std::uint64_t{0} << (64 - bits); }

}  // namespace

bool IsKnownChunking(const ChunkParams& p) {
  return p.chunker == kGearChunker && p.gearSeed == kGearSeed && p.normalisation <= 4 &&
         std::has_single_bit(p.avgSize) && p.avgSize >= kMinAvgChunk && p.avgSize <= kMaxAvgChunk &&
         p.minSize >= kSmallestMinChunk && p.minSize < p.avgSize && p.maxSize > p.avgSize &&
         p.maxSize <= kLargestChunk;
}

Chunker::Chunker(const ChunkParams& params) : params_(params) {
  const unsigned bits = static_cast<unsigned>(std::countr_zero(params.avgSize));
  maskBefore_ = TopBits(bits + params.normalisation);
  maskAfter_ = TopBits(bits - params.normalisation);
  std::uint64_t state = params.gearSeed;
  for (std::uint64_t& word : gear_) word = SplitMix64(&state);
}

std::size_t Chunker::NextCut(const unsigned char* data, std::size_t size) const {
  if (size <= params_.minSize) return size;
  const std::size_t limit = std::min<std::size_t>(size, params_.maxSize);
  const std::size_t normal = std::min<std::size_t>(limit, params_.avgSize);
  std::uint64_t hash = 0;
  std::size_t i = params_.minSize;
  for (; i < normal; ++i) {
    hash = (hash << 1) + gear_[data[i]];
    if ((hash & maskBefore_) == 0) return i + 1;
  }
  for (; i < limit; ++i) {
    hash = (hash << 1) + gear_[data[i]];
    if ((hash & maskAfter_) == 0) return i + 1;
  }
  return limit;
}

}  // namespace miren::delta

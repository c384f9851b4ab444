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

std::size_t Chunker::ScanTo(const unsigned char* data, std::size_t* at, std::size_t end,
                            std::uint64_t mask, std::uint64_t* hash) const {
  std::size_t i = *at;
  std::uint64_t h = *hash;
  // Two bytes a step: the hash after the second is (h << 2) plus a term of
  // both bytes, so the chain from step to step is one shift-and-add and the
  // hash after the first byte is tested beside it. The cuts are those of a
  // byte at a time.
  for (; i + 2 <= end; i += 2) {
    const std::uint64_t first = gear_[data[i]];
    const std::uint64_t second = gear_[data[i + 1]];
    const std::uint64_t afterFirst = (h << 1) + first;
    h = (h << 2) + ((first << 1) + second);
    if ((afterFirst & mask) == 0) return i + 1;
    if ((h & mask) == 0) return i + 2;
  }
  for (; i < end; ++i) {
    h = (h << 1) + gear_[data[i]];
    if ((h & mask) == 0) return i + 1;
  }
  *at = i;
  *hash = h;
  return 0;
}

std::size_t Chunker::NextCut(const unsigned char* data, std::size_t size) const {
  if (size <= params_.minSize) return size;
  const std::size_t limit = std::min<std::size_t>(size, params_.maxSize);
  const std::size_t normal = std::min<std::size_t>(limit, params_.avgSize);
  std::uint64_t hash = 0;
  std::size_t at = params_.minSize;
  if (const std::size_t cut = ScanTo(data, &at, normal, maskBefore_, &hash)) return cut;
  if (const std::size_t cut = ScanTo(data, &at, limit, maskAfter_, &hash)) return cut;
  return limit;
}

}  // namespace miren::delta

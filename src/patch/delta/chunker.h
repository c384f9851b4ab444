// Content-defined chunking: a gear rolling hash picks cut points from the
// bytes themselves, so an insertion or a deletion moves only the cuts near
// it. The launcher and patchtool cut with this one code, so both sides find
// the same chunks. Normalised: before the average size a cut needs more
// zero bits of the hash than after it, which keeps sizes close to the
// average.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace miren::delta {

// The one chunker this launcher knows; an index naming another is refused.
inline constexpr std::uint8_t kGearChunker = 1;
// Seed of the gear table (the table is splitmix64 of it, 256 words).
inline constexpr std::uint64_t kGearSeed = 0x6d6972656e636463ull;

struct ChunkParams {
  std::uint32_t minSize = 4096;
  std::uint32_t avgSize = 32768;  // a power of two
  std::uint32_t maxSize = 131072;
  std::uint8_t normalisation = 2;  // extra bits of the mask before the average, fewer after
  std::uint8_t chunker = kGearChunker;
  std::uint64_t gearSeed = kGearSeed;

  bool operator==(const ChunkParams&) const = default;
};

// What patchtool cuts with.
inline constexpr ChunkParams kDefaultChunkParams{};

// Bounds of parameters the launcher cuts with; outside them an index is refused.
inline constexpr std::uint32_t kSmallestMinChunk = 1024;
inline constexpr std::uint32_t kMinAvgChunk = 4096;
inline constexpr std::uint32_t kMaxAvgChunk = 1u << 18;
inline constexpr std::uint32_t kLargestChunk = 1u << 20;

// True when this code cuts with `params` (known chunker and table, sizes in bounds).
bool IsKnownChunking(const ChunkParams& params);

// Cuts a stream. `params` must be known.
class Chunker {
 public:
  explicit Chunker(const ChunkParams& params);

  // The length of the chunk that starts at data[0]. `size` bytes are
  // available; unless `atEnd`, there must be at least maxSize of them (or the
  // whole rest of the stream).
  std::size_t NextCut(const unsigned char* data, std::size_t size) const;

  const ChunkParams& params() const { return params_; }

 private:
  // Rolls `hash` over data[*at, end) and returns the length of the chunk
  // where `mask` first finds a cut; 0, with *at at `end`, when none does.
  std::size_t ScanTo(const unsigned char* data, std::size_t* at, std::size_t end,
                     std::uint64_t mask, std::uint64_t* hash) const;

  ChunkParams params_;
  std::uint64_t maskBefore_ = 0;  // tested below the average size
  std::uint64_t maskAfter_ = 0;   // tested from the average size on
  std::array<std::uint64_t, 256> gear_{};
};

}  // namespace miren::delta

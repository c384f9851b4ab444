// The chunks of the file in place, the pool a delta download reuses from.
// A large file is cut on several threads: each cuts a segment of its own
// and goes on past the segment's end until one of its cuts is a cut the
// next thread made; from such a cut on, both threads cut alike, so the
// pieces join into exactly the chunks one thread would have cut.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/delta/chunker.h"
#include "platform/sha256.h"

namespace miren::delta {

struct LocalChunk {
  platform::Sha256Digest sha256{};
  std::uint32_t size = 0;
  std::uint64_t offset = 0;
};

struct CutPlan {
  unsigned threads = 1;
  // No thread gets less of the file than this, so a small file is cut on one.
  std::uint64_t minSegment = 16u << 20;
};

// The chunks of the native file `path` cut with `params`, in file order;
// what was read before an error or a stop when it cannot be read whole;
// none when it is missing.
std::vector<LocalChunk> CutLocalFile(const std::string& path, const ChunkParams& params,
                                     const std::function<bool()>& stop, const CutPlan& plan = {});

}  // namespace miren::delta

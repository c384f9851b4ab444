// Cutting a file on disk into chunks and hashing each one, in one pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "patch/delta/chunker.h"
#include "platform/sha256.h"

namespace miren::delta {

struct CutChunk {
  std::uint64_t offset = 0;
  std::string_view bytes;  // valid only during the call
  platform::Sha256Digest sha256{};
};

// Called for every chunk in file order; returning false stops the cut.
using CutVisitor = std::function<bool(const CutChunk& chunk)>;

// Cuts the file at the native path `path` with `params` (which must be
// known). False when it cannot be read whole, when hashing fails, or when
// `visit` or `stop` (asked between chunks, may be empty) said so.
bool CutFile(const std::string& path, const ChunkParams& params, const CutVisitor& visit,
             const std::function<bool()>& stop = {});

// The same from the byte at `begin`, cut as if the file started there.
bool CutFileFrom(const std::string& path, const ChunkParams& params, std::uint64_t begin,
                 const CutVisitor& visit, const std::function<bool()>& stop = {});

}  // namespace miren::delta

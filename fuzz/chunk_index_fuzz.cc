// Chunk indexes and parts over arbitrary bytes: no crash, no overread, and
// what is accepted keeps the limits the launcher relies on. Inputs starting
// with 'P' are a part (the rest, whole entries only); its group is made to
// match the bytes, as a publisher's own, and byte 1's low bit says whether
// its index names a dictionary, so mutations reach the checks of every
// entry. Any other input is a top index.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "patch/delta/chunk_index.h"

namespace {

using miren::fuzz::Check;
namespace delta = miren::delta;

std::uint32_t Le24(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16;
}

void FuzzPart(const std::string& input) {
  if (input.size() < 2) return;
  delta::TopIndex top;
  if (input[1] & 1) top.dictionary.size = 4096;
  std::string part = input.substr(2);
  const std::size_t count =
      std::min<std::size_t>(part.size() / delta::kPartEntryBytes, delta::kGroupChunks);
  if (count == 0) return;
  part.resize(count * delta::kPartEntryBytes);
  std::vector<delta::ChunkEntry> raw(count);
  delta::ChunkGroup group;
  group.count = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * delta::kPartEntryBytes;
    std::copy(part.begin() + at, part.begin() + at + 32, raw[i].sha256.begin());
    raw[i].size = Le24(part, at + 32);
    group.bytes += raw[i].size;
  }
  group.key = delta::GroupKey(raw.data(), count);
  miren::platform::ComputeSha256(part.data(), part.size(), &group.part);
  std::vector<delta::ChunkEntry> chunks;
  std::string error;
  if (!delta::DecodeGroupPart(part, group, top, &chunks, &error)) return;
  Check(chunks.size() == count);
  for (const delta::ChunkEntry& chunk : chunks) {
    Check(chunk.size >= 1 && chunk.size <= top.params.maxSize);
    Check(chunk.storedSize <= delta::MaxStoredSize(chunk.size));
    Check(!chunk.withDictionary || (top.dictionary.present() && chunk.compressed()));
  }
}

void FuzzIndex(const std::string& input) {
  delta::TopIndex top;
  std::string error;
  if (!delta::DecodeTopIndex(input, &top, &error)) return;
  Check(input.size() <= delta::kMaxIndexBytes && top.chunkCount <= delta::kMaxChunks);
  Check(top.dictionary.size <= delta::kMaxDictionaryBytes);
  Check(top.dictionary.present() == (input.compare(0, 8, "MRNIDX03") == 0));
  std::uint64_t chunks = 0;
  std::uint64_t bytes = 0;
  for (const delta::ChunkGroup& group : top.groups) {
    Check(group.count >= 1 && group.count <= delta::kGroupChunks);
    chunks += group.count;
    bytes += group.bytes;
  }
  Check(chunks == top.chunkCount && bytes == top.fileSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == 'P') {
    FuzzPart(input);
  } else {
    FuzzIndex(input);
  }
  return 0;
}

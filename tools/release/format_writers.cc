/*
 * Packs content into a container: a four-byte tag, then the content's size and two scrambler
 * parameters as little-endian 32-bit numbers, then the payload. The payload is compressed first,
 * if at all, and scrambled after that.
 */
#include "tools/release/format_writers.h"

#include "gamefiles/packed_container.h"
#include "platform/zstd_compress.h"

namespace miren::tools {
namespace {

// Shifts instead of copying memory, so the order does not depend on the machine: 0x01020304 goes
// out as 04 03 02 01.
void AppendLittleEndian32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

ScramblerParameters ParametersFor(std::string_view content) {
  // FNV-1a: cheap, and any change of the content changes both halves.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : content) {
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be sign-extended
    // and flip the upper 56 bits as well.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ULL;
  }
  return {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(hash >> 32)};
}

bool IsPackedContainer(std::string_view bytes) {
  return HasContainerMagic(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool BuildContainer(std::string_view content, ContainerKind kind, int zstdLevel,
                    std::string* container, std::string* error) {
  container->clear();
  if (content.size() > kMaxContainerContent) {
    *error = "too large for a packed container (the launcher reads at most 2 GiB)";
    return false;
  }
  std::string payload;
  if (kind == ContainerKind::kStored) {
    payload.assign(content);
  } else {
    std::optional<std::string> frame = platform::ZstdCompress(content, zstdLevel);
    if (!frame) {
      *error = "zstd compression failed";
      return false;
    }
    payload = std::move(*frame);
  }
  // Taken from the content, not the payload, so the stored and the zstd container of one content
  // carry the same pair.
  const ScramblerParameters parameters = ParametersFor(content);
  Scramble(reinterpret_cast<std::uint8_t*>(payload.data()), payload.size(), parameters.first,
           parameters.second);
  container->assign(kind == ContainerKind::kStored ? "QZT1" : "QZT2");
  // The cast loses nothing, as the size was checked against kMaxContainerContent above.
  AppendLittleEndian32(container, static_cast<std::uint32_t>(content.size()));
  AppendLittleEndian32(container, parameters.first);
  AppendLittleEndian32(container, parameters.second);
  *container += payload;
  // Content that zstd cannot shrink comes out a little larger than it went in.
  if (container->size() > kMaxContainerContent + kContainerHeaderSize) {
    container->clear();
    *error = "too large for a packed container (the launcher reads at most 2 GiB)";
    return false;
  }
  return true;
}

}  // namespace miren::tools

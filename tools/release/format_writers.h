// Writer of the game's packed containers, which the launcher only reads
// (encrypted text files: gamefiles/encrypted_text_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace miren::tools {

// Scrambler parameters taken from the content itself, so packing the same
// file twice gives the same bytes (and clients download nothing new).
struct ScramblerParameters {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};
ScramblerParameters ParametersFor(std::string_view content);

// Largest content a container may hold: the launcher refuses bigger files.
inline constexpr std::uint64_t kMaxContainerContent = 2147483646 - 16;

// True when `bytes` begin as a container does, as the launcher's reader sees it.
bool IsPackedContainer(std::string_view bytes);

enum class ContainerKind { kStored, kZstd };

// A whole container file ("QZT1" stored or "QZT2" zstd at `level`). False
// with an error text when the content is too large or compression fails.
bool BuildContainer(std::string_view content, ContainerKind kind, int zstdLevel,
                    std::string* container, std::string* error);

}  // namespace miren::tools

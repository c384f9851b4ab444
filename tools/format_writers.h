// Writers of the game's data formats that the launcher only reads: packed
// containers and encrypted text files.
#pragma once

#include <cstdint>
#include <optional>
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

enum class ContainerKind { kStored, kZstd };

// A whole container file ("QZT1" stored or "QZT2" zstd at `level`). False
// with an error text when the content is too large or compression fails.
bool BuildContainer(std::string_view content, ContainerKind kind, int zstdLevel,
                    std::string* container, std::string* error);

// An encrypted game text file: the 4-byte little-endian version (1 to 5),
// then `text` zero-padded to whole 16-byte blocks and encrypted in ECB with
// that version's key. An empty text gives the version alone.
std::string EncryptTextFile(int version, std::string_view text);

// The encryption version a file's first bytes announce (1 to 5), as the
// launcher's settings reader tells encrypted files apart; nothing otherwise.
std::optional<int> EncryptionVersionOf(std::string_view bytes);

}  // namespace miren::tools

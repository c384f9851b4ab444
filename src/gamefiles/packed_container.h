// The packed container of game data files: a 16-byte header ("QZT1" stored or
// "QZT2" zstd-compressed, the content length, two scrambler parameters) and a
// payload scrambled with RC4 whose first 768 keystream bytes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace miren {

inline constexpr std::size_t kContainerHeaderSize = 16;

// True when `bytes` (at least 4 of them) begin with "QZT1" or "QZT2".
bool HasContainerMagic(const std::uint8_t* bytes, std::size_t size);

// True when `path` names a regular file (or a link to one). Only such a file
// is ever opened for reading: a folder is never a file, and a named pipe or
// a device would block the opener or never end.
bool IsRegularFile(const std::string& path);

// Reads a whole file and unpacks it when it is a container. On failure
// `data` is left empty.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* data);

// Replaces a container by its content; anything else stays as it is. False
// (and `data` emptied) for a container that fails its checks: no partial
// content is ever delivered.
bool Unpack(std::vector<std::uint8_t>* data);

// Scrambles or unscrambles in place: the operation is its own inverse.
void Scramble(std::uint8_t* bytes, std::size_t length, std::uint32_t parameter1,
              std::uint32_t parameter2);

}  // namespace miren

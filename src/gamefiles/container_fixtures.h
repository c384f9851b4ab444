// Builders of packed containers for tests and fuzz drivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamefiles/packed_container.h"

namespace miren::testing {

inline void AppendLittleEndian32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// A container with the given magic and length field around `payload`, which
// is scrambled as a packer would.
inline std::string MakeContainer(std::string_view magic, std::uint32_t length,
                                 std::string_view payload, std::uint32_t parameter1 = 0x1234,
                                 std::uint32_t parameter2 = 0xabcdef01) {
  std::string container(magic);
  AppendLittleEndian32(&container, length);
  AppendLittleEndian32(&container, parameter1);
  AppendLittleEndian32(&container, parameter2);
  std::string scrambled(payload);
  Scramble(reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size(), parameter1,
           parameter2);
  return container + scrambled;
}

// A well-formed stored ("QZT1") container of `content`.
inline std::string MakeStoredContainer(std::string_view content) {
  return MakeContainer("QZT1", static_cast<std::uint32_t>(content.size()), content);
}

}  // namespace miren::testing

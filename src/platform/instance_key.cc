#include "platform/instance_key.h"

#include <cstdint>
#include <cstdio>

namespace miren::platform {

std::string InstanceKey(std::string_view folder) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : folder) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace miren::platform

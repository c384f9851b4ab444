// Bytes as lower-case hexadecimal text, for comparing binary results with
// published values and for handing keys to command-line tools.
#pragma once

#include <string>
#include <string_view>

namespace miren::testing {

inline std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace miren::testing

#include "platform/sha256.h"

namespace miren::platform {

std::string Sha256Hex(const Sha256Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0f]);
  }
  return text;
}

std::string Sha256Stream::FinishHex() {
  Sha256Digest digest;
  if (!Finish(&digest)) return {};
  return Sha256Hex(digest);
}

}  // namespace miren::platform

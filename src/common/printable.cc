#include "common/printable.h"

#include <cstdint>

namespace miren {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`
// (overlong forms, surrogates and values past U+10FFFF are not), or 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  std::uint32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3F);
  }
  if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (length == 4 && (value < 0x10000 || value > 0x10FFFF))) {
    return 0;
  }
  // C1 controls (U+0080 to U+009F) act on terminals like C0 ones.
  if (length == 2 && value < 0xA0) return 0;
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string printable;
  printable.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      printable += text[at++];
      continue;
    }
    if (byte >= 0x80) {
      const size_t length = Utf8SequenceLength(text.substr(at));
      if (length > 0) {
        printable.append(text.substr(at, length));
        at += length;
        continue;
      }
    }
    printable += "\\x";
    printable += kHex[byte >> 4];
    printable += kHex[byte & 15];
    ++at;
  }
  return printable;
}

}  // namespace miren

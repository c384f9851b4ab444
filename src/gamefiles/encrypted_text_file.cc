#include "gamefiles/encrypted_text_file.h"

#include <cstdint>

#include "common/build_settings.h"

namespace miren {

std::optional<int> EncryptionVersionOf(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
  if (value < static_cast<std::uint32_t>(build_settings::kFirstTextFileVersion) ||
      value > static_cast<std::uint32_t>(build_settings::kLastTextFileVersion)) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

void SetTextFileKey(int version, CRijndael* cipher) {
  const std::string_view key = build_settings::kTextFileKeys[version - 1];
  const int keyLength = static_cast<int>(key.size());
  cipher->SetKey(version, key.data(), keyLength, nullptr, keyLength, kTextFileBlockSize,
                 CRijndael::kModeEcb, CRijndael::kPadZeros);
}

std::string EncryptTextFile(int version, std::string_view text) {
  std::string file;
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(version >> (8 * i)));
  // The cipher has no empty message.
  if (text.empty()) return file;
  CRijndael cipher;
  SetTextFileKey(version, &cipher);
  std::string encrypted(cipher.PaddedLength(text.size()), '\0');
  cipher.EncryptPadded(text.data(), encrypted.data(), text.size());
  return file + encrypted;
}

}  // namespace miren

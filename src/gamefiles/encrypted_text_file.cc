#include "gamefiles/encrypted_text_file.h"

#include <cstdint>

#include "common/build_settings.h"
#include "gamefiles/cipher_call.h"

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

bool SetTextFileKey(int version, CRijndael* cipher, std::string* error) {
  if (version < build_settings::kFirstTextFileVersion ||
      version > build_settings::kLastTextFileVersion) {
    *error = "no text file key for version " + std::to_string(version);
    return false;
  }
  const std::string_view key = build_settings::kTextFileKeys[version - 1];
  const int keyLength = static_cast<int>(key.size());
  return CallCipher(
      [&] {
        cipher->SetKey(version, key.data(), keyLength, nullptr, keyLength, kTextFileBlockSize,
                       CRijndael::kModeEcb, CRijndael::kPadZeros);
      },
      error);
}

bool EncryptTextFile(int version, std::string_view text, std::string* file, std::string* error) {
  CRijndael cipher;
  if (!SetTextFileKey(version, &cipher, error)) return false;
  file->clear();
  for (int i = 0; i < 4; ++i) file->push_back(static_cast<char>(version >> (8 * i)));
  // The cipher has no empty message.
  if (text.empty()) return true;
  std::string encrypted(cipher.PaddedLength(text.size()), '\0');
  if (!CallCipher([&] { cipher.EncryptPadded(text.data(), encrypted.data(), text.size()); },
                  error)) {
    return false;
  }
  file->append(encrypted);
  return true;
}

}  // namespace miren

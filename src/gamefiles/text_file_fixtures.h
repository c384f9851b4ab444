// Builders of encrypted game text files for tests and fuzz drivers.
#pragma once

#include <string>
#include <string_view>

#include "common/build_settings.h"
#include "gamefiles/rijndael.h"

namespace miren::testing {

// The file an operator's tool writes: the 4-byte version, then `text`
// zero-padded and encrypted in ECB with the key text of that version.
// `version` must be 1 to 5; `header` may differ to make a bad file.
inline std::string MakeEncryptedTextFile(int version, std::string_view text, int header) {
  const std::string_view key = build_settings::kTextFileKeys[version - 1];
  CRijndael cipher;
  cipher.SetKey(version, key.data(), static_cast<int>(key.size()), nullptr,
                static_cast<int>(key.size()), 16, CRijndael::kModeEcb, CRijndael::kPadZeros);
  std::string file;
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(header >> (8 * i)));
  if (text.empty()) return file;
  std::string encrypted(cipher.PaddedLength(text.size()), '\0');
  cipher.EncryptPadded(text.data(), encrypted.data(), text.size());
  return file + encrypted;
}

inline std::string MakeEncryptedTextFile(int version, std::string_view text) {
  return MakeEncryptedTextFile(version, text, version);
}

}  // namespace miren::testing

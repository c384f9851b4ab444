// The encrypted form of game text files: the 4-byte little-endian version
// (1 to 5), then the text zero-padded to whole 16-byte blocks and encrypted
// in ECB with that version's key text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/rijndael.h"

namespace miren {

inline constexpr int kTextFileBlockSize = 16;

// The version that the first 4 of `bytes` announce; nothing when there are
// fewer or they hold anything but 1 to 5.
std::optional<int> EncryptionVersionOf(std::string_view bytes);

// Keys `cipher` for the text files of `version` (1 to 5). False with the
// reason for another version, or a key the cipher refuses (a build setting).
bool SetTextFileKey(int version, CRijndael* cipher, std::string* error);

// The whole file holding `text` into *file; an empty text gives the version
// alone. False with the reason, as SetTextFileKey.
bool EncryptTextFile(int version, std::string_view text, std::string* file, std::string* error);

}  // namespace miren

// The operator's signing key on disk: a small text file only its owner can
// read, holding the secret seed and the public key it belongs to.
#pragma once

#include <string>

#include "platform/signature.h"

namespace miren::tools {

// Makes a new key pair and writes it to `path`, which must not exist yet.
// False with an error text; nothing is left at `path` then.
bool CreateKeyFile(const std::string& path, platform::SigningKey* key, std::string* error);

// Reads a key file written by CreateKeyFile. False with an error text that
// never quotes the file's contents.
bool ReadKeyFile(const std::string& path, platform::SigningKey* key, std::string* error);

}  // namespace miren::tools

#include "tools/release/signing_key_file.h"

#include <string_view>
#include <vector>

#include "patch/manifest_signature.h"
#include "platform/files.h"
#include "platform/private_file.h"
#include "tools/output/output_text.h"

namespace miren::tools {
namespace {

constexpr char kHeader[] =
    "# patchtool signing key. Keep this file secret: whoever holds it can sign\n"
    "# releases that every launcher with its public key installs.\n";
constexpr std::string_view kPublicPrefix = "public-key ";
constexpr std::string_view kSecretPrefix = "secret-key ";

// A string that wipes what it held when it goes.
struct SecretText {
  std::string text;
  ~SecretText() { platform::WipeSecret(text.data(), text.size()); }
};

struct SecretBytes {
  std::vector<unsigned char> bytes;
  ~SecretBytes() { platform::WipeSecret(bytes.data(), bytes.size()); }
};

}  // namespace

bool CreateKeyFile(const std::string& path, platform::SigningKey* key, std::string* error) {
  if (!key->Generate()) {
    *error = "the system gave no randomness for a new key";
    return false;
  }
  SecretText contents;
  contents.text = std::string(kHeader) + std::string(kPublicPrefix) +
                  PublicKeyText(key->publicKey()) + "\n" + std::string(kSecretPrefix) +
                  platform::EncodeBase64(key->seed(), platform::kSigningSeedBytes) + "\n";
  return platform::WritePrivateFile(path, contents.text, error);
}

bool ReadKeyFile(const std::string& path, platform::SigningKey* key, std::string* error) {
  SecretText contents;
  if (!platform::ReadWholeFile(path, &contents.text)) {
    *error = CannotRead(path);
    return false;
  }
  std::string_view publicText;
  std::string_view secretText;
  std::string_view rest = contents.text;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kPublicPrefix)) publicText = line.substr(kPublicPrefix.size());
    if (line.starts_with(kSecretPrefix)) secretText = line.substr(kSecretPrefix.size());
  }
  SecretBytes seed;
  platform::SigningPublicKey expected;
  if (!platform::DecodeBase64(secretText, &seed.bytes) ||
      !key->FromSeed(seed.bytes.data(), seed.bytes.size()) ||
      !ParsePublicKeyText(publicText, &expected) || expected != key->publicKey()) {
    *error = path + " is no signing key of patchtool keygen, or it is damaged";
    return false;
  }
  return true;
}

}  // namespace miren::tools

// Signed manifests. A signed manifest gives every file a strong digest and
// ends with three lines, all of which a reader of the old format ignores:
//   sha256 <64 hex> <path>             one per file line, path as spelled there
//   signed <unix seconds> <expiry unix seconds, or 0>
//   end <number of "file" lines>
//   signature ed25519 <key id> <base64 signature>
// The signature covers every byte before its line, and its line is the last
// one that is not blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest.h"
#include "platform/signature.h"

namespace miren {

inline constexpr char kManifestSignatureInvalid[] = "manifest signature invalid";
inline constexpr char kManifestOlderThanInstalled[] = "manifest older than installed version";
inline constexpr char kManifestExpired[] = "manifest expired";

// A public key as settings and key files write it: base64 of its 32 bytes.
std::string PublicKeyText(const platform::SigningPublicKey& key);
bool ParsePublicKeyText(std::string_view text, platform::SigningPublicKey* key);

// The name a signature line gives its key: the first 8 bytes of the key's
// SHA-256 as 16 lower-case hexadecimal characters.
std::string SigningKeyId(const platform::SigningPublicKey& key);

// The keys a "PublicKey" setting lists, separated by blanks. A setting that
// is there but names no usable key trusts nothing: every manifest fails.
struct TrustedKeys {
  bool configured = false;
  std::vector<platform::SigningPublicKey> keys;
};
TrustedKeys ParseTrustedKeys(std::string_view setting);

// What the closing lines of a signed manifest say.
struct ManifestSignature {
  std::size_t signedBytes = 0;  // the text before the signature line
  std::string keyId;
  platform::SignatureBytes signature{};
  std::int64_t signedAt = 0;
  std::int64_t expires = 0;  // 0: never
};

// Reads the closing lines: false unless the last line that is not blank is a
// well-formed signature line, no other line before it is one, the signed
// bytes hold exactly one well-formed "signed" line, and the last of their
// lines that is not blank is an "end" line that counts the file lines.
bool FindManifestSignature(std::string_view text, ManifestSignature* found);

// True when one of `keys` (by its id) made `found`'s signature of `text`.
bool SignatureMatches(std::string_view text, const ManifestSignature& found,
                      const std::vector<platform::SigningPublicKey>& keys);

// The lines as patchtool writes them, each with its LF.
std::string Sha256Line(std::string_view hexDigest, std::string_view path);
std::string SignedLine(std::int64_t signedAt, std::int64_t expires);
std::string SignatureLine(const std::string& keyId, const platform::SignatureBytes& signature);

// Keyword of a manifest line (after leading white space); empty for blank
// lines and comments.
std::string_view ManifestLineKeyword(std::string_view line);

// Gives every file entry the digest of the "sha256" line that spells its
// path. Lines with a malformed digest, or for a path not listed, are ignored.
void AttachSha256Digests(std::string_view text, PatchManifest* manifest);

// The same, one line at a time (without its LF), beside the parse of the
// same lines: each line is handed over after the parser took it.
class Sha256LineReader {
 public:
  explicit Sha256LineReader(PatchManifest* manifest)
      : manifest_(manifest), filesSeen_(manifest->files.size()) {}
  void Line(std::string_view line);
  void Finish();

 private:
  struct Pending {
    platform::Sha256Digest digest;
    std::string path;
  };
  // Gives the digest to the entries spelled `path`; false when there is none.
  bool Apply(const platform::Sha256Digest& digest, std::string_view path, bool onlyMissing);
  void TakeNewFiles();

  PatchManifest* manifest_;
  std::size_t filesSeen_;             // entries listed before the last line handed over
  std::string path_;                  // reused for every line
  std::vector<std::size_t> matches_;  // reused for every line
  std::vector<Pending> pending_;
  bool anyGiven_ = false;  // some entry has a digest
};

}  // namespace miren

// Signed manifests for tests, made with the launcher's own line formats (the
// operator's tool makes them the same way, from the files of a release).
// Header only: it needs the patch library, which only its users link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "patch/manifest_end.h"
#include "patch/manifest_signature.h"
#include "platform/sha256.h"
#include "platform/signature.h"
#include "tests/support/release_fixture.h"

namespace miren::testing {

// "sha256" lines for the files, in their order.
inline std::string Sha256Lines(const std::vector<ReleaseFile>& files) {
  std::string lines;
  for (const ReleaseFile& file : files) {
    platform::Sha256Digest digest{};
    platform::ComputeSha256(file.contents.data(), file.contents.size(), &digest);
    lines += Sha256Line(platform::Sha256Hex(digest), file.path);
  }
  return lines;
}

// Counts the "file" lines of `body` as the "end" line does.
inline std::size_t FileLineCount(const std::string& body) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t stop = body.find('\n', start);
    if (stop == std::string::npos) stop = body.size();
    if (ManifestLineKeyword(body.substr(start, stop - start)) == "file") ++count;
    start = stop + 1;
  }
  return count;
}

// `body` with its "signed" and "end" lines and `key`'s signature of it all.
inline std::string SignedText(const std::string& body, const platform::SigningKey& key,
                              std::int64_t signedAt = 1700000000, std::int64_t expires = 0) {
  std::string text = body + SignedLine(signedAt, expires) + ManifestEndLine(FileLineCount(body));
  platform::SignatureBytes signature{};
  key.Sign(text, &signature);
  return text + SignatureLine(SigningKeyId(key.publicKey()), signature);
}

// A release's manifest as patchtool signs it: its file lines, a "sha256"
// line per file, then the closing lines.
inline std::string SignedManifestText(std::int32_t version, const std::vector<ReleaseFile>& files,
                                      const platform::SigningKey& key,
                                      std::int64_t signedAt = 1700000000,
                                      std::int64_t expires = 0) {
  return SignedText(ManifestText(version, files) + Sha256Lines(files), key, signedAt, expires);
}

// A new key pair; a test failure when none can be made.
inline void MakeKey(platform::SigningKey* key) {
  if (!key->Generate()) ADD_FAILURE() << "no signing key";
}

}  // namespace miren::testing

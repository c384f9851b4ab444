// Whether a fetched manifest may be applied. With public keys configured it
// must carry a valid signature by one of them, be no older than the
// installed version and not be past its expiry; without, every manifest the
// parser accepts is applied, as before signatures existed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "patch/manifest.h"
#include "patch/manifest_signature.h"

namespace miren {

// Where the checks come from: the "[Patch] PublicKey" setting and the game
// folder whose "launcher\version.txt" holds the installed version.
struct ManifestTrust {
  std::string publicKeys;  // empty: nothing is checked
  std::string gameFolder;  // native path ending in its separator
};

struct ManifestChecks {
  TrustedKeys keys;
  std::int32_t installedVersion = 0;
  std::int64_t now = 0;  // unix seconds
};

// The checks as of now: the keys, the installed version read from the game
// folder, the system clock.
ManifestChecks CurrentManifestChecks(const ManifestTrust& trust);

// Parses `text` into `manifest` as ParseManifest does and, with keys
// configured, checks it and gives its files the digests of its "sha256"
// lines. False with "bad manifest" when it has no
// "version" line (`manifest` keeps what was read); with
// kManifestSignatureInvalid, kManifestOlderThanInstalled or kManifestExpired
// when a check fails (`manifest` is then emptied: nothing of it may be used).
// `read` parses the text with the caller's own rules (false with its error
// text); by default ParseManifest, failing with "bad manifest".
using ManifestReader =
    std::function<bool(std::string_view text, PatchManifest* manifest, std::string* error)>;
bool ReadCheckedManifest(std::string_view text, const ManifestChecks& checks,
                         PatchManifest* manifest, std::string* error,
                         const ManifestReader& read = nullptr);

// True for the three texts of a failed check.
bool IsManifestRefusal(std::string_view error);

}  // namespace miren

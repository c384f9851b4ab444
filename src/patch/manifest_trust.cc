#include "patch/manifest_trust.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "patch/local_state.h"

namespace miren {
namespace {

bool SignatureValid(std::string_view text, const TrustedKeys& keys, ManifestSignature* found) {
  return FindManifestSignature(text, found) && SignatureMatches(text, *found, keys.keys);
}

}  // namespace

ManifestChecks CurrentManifestChecks(const ManifestTrust& trust) {
  ManifestChecks checks;
  checks.keys = ParseTrustedKeys(trust.publicKeys);
  if (checks.keys.configured) checks.installedVersion = ReadLocalVersion(trust.gameFolder);
  checks.now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  return checks;
}

bool ReadCheckedManifest(std::string_view text, const ManifestChecks& checks,
                         PatchManifest* manifest, std::string* error, const ManifestReader& read) {
  // The signature is checked beside the parse, on a thread of its own: a
  // large manifest then costs hardly more time signed than unsigned.
  ManifestSignature found;
  bool signatureValid = false;
  std::thread checker;
  if (checks.keys.configured) {
    try {
      checker = std::thread([&] { signatureValid = SignatureValid(text, checks.keys, &found); });
    } catch (const std::system_error&) {
      signatureValid = SignatureValid(text, checks.keys, &found);
    }
  }
  std::string readError = "bad manifest";
  const bool parsed = read ? read(text, manifest, &readError) : ParseManifest(text, manifest);
  // Strong digests count only where a key vouches for them; without one the
  // downloads are checked by their MD5 alone, as before signatures existed.
  if (parsed && checks.keys.configured) AttachSha256Digests(text, manifest);
  if (checker.joinable()) checker.join();

  // With keys configured, an answer that is no signed manifest at all is
  // refused as unsigned, not as unreadable.
  if (checks.keys.configured && !signatureValid) {
    *error = kManifestSignatureInvalid;
  } else if (!parsed) {
    *error = readError;
    return false;
  } else if (!checks.keys.configured) {
    return true;
  } else if (manifest->version < checks.installedVersion) {
    *error = kManifestOlderThanInstalled;
  } else if (found.expires != 0 && checks.now >= found.expires) {
    *error = kManifestExpired;
  } else {
    return true;
  }
  *manifest = PatchManifest();
  return false;
}

bool IsManifestRefusal(std::string_view error) {
  return error == kManifestSignatureInvalid || error == kManifestOlderThanInstalled ||
         error == kManifestExpired;
}

}  // namespace miren

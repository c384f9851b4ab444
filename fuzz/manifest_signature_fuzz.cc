// The signed-manifest checks over arbitrary bytes with a key configured: no
// crash, a refused manifest leaves nothing behind, and an accepted one is
// signed by the key over exactly the bytes before its last line. The seed
// signed.txt is signed by the key below, so mutations reach every check.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "patch/manifest_trust.h"

namespace {

using miren::fuzz::Check;

constexpr char kPublicKey[] = "ugb6jT2gSqb51Iwo6QgIw7eLBfCBYFFAl5sAfRHnJk0=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  miren::ManifestChecks checks;
  checks.keys = miren::ParseTrustedKeys(kPublicKey);
  checks.now = 1798668368;
  miren::PatchManifest manifest;
  std::string error;
  if (miren::ReadCheckedManifest(text, checks, &manifest, &error)) {
    miren::ManifestSignature found;
    Check(miren::FindManifestSignature(text, &found));
    Check(miren::SignatureMatches(text, found, checks.keys.keys));
    Check(found.signedBytes <= text.size());
  } else if (miren::IsManifestRefusal(error)) {
    Check(manifest.files.empty() && manifest.pruneList.empty() && manifest.removeList.empty());
  }
  for (const miren::ManifestFile& file : manifest.files) {
    if (file.sha256) Check(text.find("sha256") != std::string_view::npos);
  }
  return 0;
}

// Checking the chunk store a manifest's "delta" lines name: every index,
// every part and every chunk there and holding what its name says.
#pragma once

#include <string>
#include <vector>

#include "patch/manifest.h"
#include "tools/release/release_verify.h"

namespace miren::tools {

struct StoreVerifyResult {
  std::size_t indexes = 0;
  std::size_t chunks = 0;  // distinct chunks checked
  std::vector<VerifyFinding> findings;
};

// `target` is a web root (a native folder) or the base URL it is served
// under. Chunks are checked on `threads` workers.
StoreVerifyResult VerifyStore(const std::string& target, bool overHttp,
                              const PatchManifest& manifest, unsigned threads);

}  // namespace miren::tools

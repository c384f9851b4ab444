// Writing a manifest in the form the launcher reads.
#pragma once

#include <string>
#include <string_view>

#include "patch/manifest.h"

namespace miren::tools {

// LF-separated lines: "version", "maintenance", then every "file" line (md5,
// size, path), every "remove" and every "prune" line, in the record's order,
// and last the "end" line that counts the file lines.
std::string FormatManifest(const PatchManifest& manifest);

// Reads `text` back with the launcher's own parser and checks that it gives
// exactly `expected`. False with an error naming the first entry that differs,
// when the text is longer than the launcher fetches, or when its "end" line
// does not hold.
bool VerifyManifestText(std::string_view text, const PatchManifest& expected, std::string* error);

}  // namespace miren::tools

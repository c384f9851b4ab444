// The operator toolkit's manifest checks over arbitrary bytes: a path the
// explanations call fine must come back unchanged from the launcher's parser
// once written, and the line notes never crash or disagree with the parser.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "patch/manifest.h"
#include "tools/release/manifest_lines.h"
#include "tools/release/manifest_writer.h"
#include "tools/release/path_rules.h"

namespace {

using miren::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using miren::tools::ManifestPathKind;
  for (const ManifestPathKind kind :
       {ManifestPathKind::kFile, ManifestPathKind::kRemove, ManifestPathKind::kPrune}) {
    if (!miren::tools::DescribePathProblem(text, kind).empty()) continue;
    miren::PatchManifest manifest;
    manifest.version = 1;
    const std::string path(text);
    if (kind == ManifestPathKind::kFile) manifest.files.push_back({path, std::string(32, 'a'), 7});
    if (kind == ManifestPathKind::kRemove) manifest.removeList.push_back(path);
    if (kind == ManifestPathKind::kPrune) manifest.pruneList.push_back(path);
    std::string error;
    Check(
        miren::tools::VerifyManifestText(miren::tools::FormatManifest(manifest), manifest, &error));
  }
  size_t previous = 0;
  for (const miren::tools::ManifestLineNote& note : miren::tools::FindUnusedLines(text)) {
    Check(note.lineNumber > previous);
    Check(!note.reason.empty());
    previous = note.lineNumber;
    if (note.dropped) {
      miren::PatchManifest single;
      // The note shows the line without the CR before its LF; one CR put
      // back reads as the line did (the parser drops exactly one).
      miren::ParseManifest(note.line + "\r", &single);
      Check(single.files.empty() && single.removeList.empty() && single.pruneList.empty());
    }
  }
  return 0;
}

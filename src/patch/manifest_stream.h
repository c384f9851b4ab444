// A manifest read as it arrives, piece by piece, with the launcher's checks:
// the parse, the "end" line and the strong digests go line by line, so a
// large manifest is never held whole. Only a manifest that must carry a
// signature is kept until its end, since the signature covers every byte
// before its own line and verifying it needs them all.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "patch/line_splitter.h"
#include "patch/manifest.h"
#include "patch/manifest_end.h"
#include "patch/manifest_rules.h"
#include "patch/manifest_signature.h"
#include "patch/manifest_trust.h"

namespace miren {

class ManifestStream {
 public:
  // A text longer than `byteLimit` is refused as too large.
  ManifestStream(const ManifestChecks& checks, PatchManifest* manifest,
                 std::size_t byteLimit = std::numeric_limits<std::size_t>::max());

  // False once the text went past the limit: nothing more need be read.
  bool Feed(std::string_view piece);

  // The verdict of ReadCheckedManifest with the fetch's rules
  // (ReadFetchedManifest) over the whole text: false with the check's text,
  // "manifest too large", kManifestCutError or "bad manifest" in *error and
  // the kind in *kind. A manifest too large or cut is emptied; one refused
  // by a check too.
  bool Finish(std::string* error, ManifestRejectionKind* kind = nullptr);

  std::size_t bytes() const { return bytes_; }

 private:
  void Line(std::string_view line);

  const ManifestChecks& checks_;
  PatchManifest* manifest_;
  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  bool tooLarge_ = false;
  LineSplitter lines_;
  ManifestLineParser parser_;
  ManifestEndCheck end_;
  std::optional<Sha256LineReader> digests_;  // with keys only
  std::string signedText_;                   // with keys only
};

}  // namespace miren

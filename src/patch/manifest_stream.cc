#include "patch/manifest_stream.h"

#include <algorithm>

namespace miren {
namespace {

// Where a signed manifest's text starts out, so that a common one grows
// seldom.
constexpr std::size_t kSignedTextReserve = std::size_t{4} << 20;

}  // namespace

ManifestStream::ManifestStream(const ManifestChecks& checks, PatchManifest* manifest,
                               std::size_t byteLimit)
    : checks_(checks), manifest_(manifest), byteLimit_(byteLimit), parser_(manifest) {
  if (checks_.keys.configured) {
    // Strong digests count only where a key vouches for them; without one
    // the downloads are checked by their MD5 alone.
    digests_.emplace(manifest);
    signedText_.reserve(std::min(byteLimit_, kSignedTextReserve));
  }
}

bool ManifestStream::Feed(std::string_view piece) {
  if (tooLarge_) return false;
  bytes_ += piece.size();
  if (bytes_ > byteLimit_) {
    tooLarge_ = true;
    return false;
  }
  if (checks_.keys.configured) signedText_.append(piece);
  lines_.Feed(piece, [this](std::string_view line) { Line(line); });
  return true;
}

void ManifestStream::Line(std::string_view line) {
  parser_.Line(line);
  end_.Line(line);
  if (digests_) digests_->Line(line);
}

bool ManifestStream::Finish(std::string* error, ManifestRejectionKind* kind) {
  if (!tooLarge_) {
    lines_.Finish([this](std::string_view line) { Line(line); });
    if (digests_) digests_->Finish();
  }
  ManifestRejectionKind rejection = ManifestRejectionKind::kNone;
  if (tooLarge_) {
    rejection = ManifestRejectionKind::kTooLarge;
  } else if (!end_.Holds()) {
    rejection = ManifestRejectionKind::kCutOrAltered;
  } else if (!parser_.valid()) {
    rejection = ManifestRejectionKind::kNoVersion;
  }
  if (kind != nullptr) *kind = rejection;
  // What a cut or oversized text listed must not be used at all.
  if (rejection == ManifestRejectionKind::kTooLarge ||
      rejection == ManifestRejectionKind::kCutOrAltered) {
    *manifest_ = PatchManifest();
  }

  bool signatureValid = false;
  ManifestSignature found;
  if (checks_.keys.configured && !tooLarge_) {
    signatureValid = FindManifestSignature(signedText_, &found) &&
                     SignatureMatches(signedText_, found, checks_.keys.keys);
  }
  signedText_ = std::string();

  // With keys configured, an answer that is no signed manifest at all is
  // refused as unsigned, not as unreadable.
  if (checks_.keys.configured && !signatureValid) {
    *error = kManifestSignatureInvalid;
  } else if (rejection != ManifestRejectionKind::kNone) {
    *error = ManifestRejection{rejection, {}}.LauncherText();
    return false;
  } else if (!checks_.keys.configured) {
    return true;
  } else if (manifest_->version < checks_.installedVersion) {
    *error = kManifestOlderThanInstalled;
  } else if (found.expires != 0 && checks_.now >= found.expires) {
    *error = kManifestExpired;
  } else {
    return true;
  }
  *manifest_ = PatchManifest();
  return false;
}

}  // namespace miren

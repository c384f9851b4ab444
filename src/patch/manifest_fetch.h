// The manifest fetch: one thread downloads "manifest.txt", parses it and
// hands the record to the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure_kind.h"
#include "common/message_target.h"
#include "patch/manifest.h"
#include "patch/manifest_trust.h"

namespace miren {

// Record of kMsgManifestFetched; wParam is 1 when the text arrived and
// parsed. Empty when the download failed.
struct FetchedManifest final : MessageRecord {
  PatchManifest manifest;
  Failure failure;  // why the fetch failed (kind none when it succeeded), for the log
  // Why a manifest that arrived was refused by the checks of `trust`
  // (kManifestSignatureInvalid and the like); empty otherwise.
  std::string refusal;
};

// Downloads baseUrl + "/manifest.txt" and parses it into `manifest`. On false
// *error holds the HTTP layer's text, "manifest too large: " + URL when the
// body went past the HTTP layer's cap (nothing is parsed then),
// kManifestCutError when its "end" line does not hold (nothing is parsed
// either), or "bad
// manifest" when the text arrived but does not parse (`manifest` then keeps
// what was read). With keys in `trust` the manifest must also pass its
// checks (ReadCheckedManifest), or *error holds the check's text. `kind`,
// when given, receives the failure's kind.
bool FetchManifest(std::string_view baseUrl, const ManifestTrust& trust, PatchManifest* manifest,
                   std::string* error, FailureKind* kind = nullptr);

// FetchManifest from baseUrl and, when that fails for any reason (no
// answer, an error status, a text that does not parse or that `trust`
// refuses), from each of `mirrors` in order, until one gives a manifest.
// On false *error and *kind are the first server's failure. `servedBy`,
// when given, receives the base URL the manifest came from.
bool FetchManifestFromServers(std::string_view baseUrl, const std::vector<std::string>& mirrors,
                              const ManifestTrust& trust, PatchManifest* manifest,
                              std::string* error, FailureKind* kind = nullptr,
                              std::string* servedBy = nullptr);

// Starts a fetch on its own thread and returns at once. The thread posts
// exactly one kMsgManifestFetched and keeps `window` alive until then; when
// no thread can be started nothing is posted.
void StartManifestFetch(std::shared_ptr<MessageTarget> window, std::string_view baseUrl,
                        ManifestTrust trust, std::vector<std::string> mirrors = {});

// The fetch itself, on the calling thread.
void ManifestFetchThread(std::shared_ptr<MessageTarget> window, std::string baseUrl,
                         ManifestTrust trust, std::vector<std::string> mirrors = {});

}  // namespace miren

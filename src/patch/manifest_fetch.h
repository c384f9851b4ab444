// The manifest fetch: one thread downloads "manifest.txt", parses it and
// hands the record to the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/failure_kind.h"
#include "common/message_target.h"
#include "patch/manifest.h"

namespace miren {

// Record of kMsgManifestFetched; wParam is 1 when the text arrived and
// parsed. Empty when the download failed.
struct FetchedManifest final : MessageRecord {
  PatchManifest manifest;
  Failure failure;  // why the fetch failed (kind none when it succeeded), for the log
};

// Downloads baseUrl + "/manifest.txt" and parses it into `manifest`. On false
// *error holds the HTTP layer's text, "manifest too large: " + URL when the
// body went past the HTTP layer's cap (nothing is parsed then),
// kManifestCutError when its "end" line does not hold (nothing is parsed
// either), or "bad
// manifest" when the text arrived but does not parse (`manifest` then keeps
// what was read). `kind`, when given, receives the failure's kind.
bool FetchManifest(std::string_view baseUrl, PatchManifest* manifest, std::string* error,
                   FailureKind* kind = nullptr);

// Starts a fetch on its own thread and returns at once. The thread posts
// exactly one kMsgManifestFetched and keeps `window` alive until then; when
// no thread can be started nothing is posted.
void StartManifestFetch(std::shared_ptr<MessageTarget> window, std::string_view baseUrl);

// The fetch itself, on the calling thread.
void ManifestFetchThread(std::shared_ptr<MessageTarget> window, std::string baseUrl);

}  // namespace miren

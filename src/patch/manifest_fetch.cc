#include "patch/manifest_fetch.h"

#include <system_error>
#include <thread>
#include <utility>

#include "patch/manifest_rules.h"
#include "platform/http.h"

namespace miren {

bool FetchManifest(std::string_view baseUrl, PatchManifest* manifest, std::string* error,
                   FailureKind* kind) {
  std::string body;
  const std::string url = platform::BuildFileUrl(baseUrl, "manifest.txt");
  // The manifest is the whole cost of an unchanged check: it may come compressed.
  platform::InternetOptions options;
  options.acceptCompressed = true;
  FailureKind httpKind = FailureKind::kOther;
  if (!platform::HttpGetToString(url, options, &body, error, &httpKind)) {
    if (kind != nullptr) *kind = httpKind;
    return false;
  }
  const ManifestRejection rejection = ReadFetchedManifest(body, manifest);
  if (!rejection.rejected()) {
    if (kind != nullptr) *kind = FailureKind::kNone;
    return true;
  }
  if (kind != nullptr) *kind = FailureKind::kBadManifest;
  *error = rejection.LauncherText();
  if (rejection.kind == ManifestRejectionKind::kTooLarge) {
    *error += ": " + platform::UrlWithoutUserInfo(url);
  }
  return false;
}

void ManifestFetchThread(std::shared_ptr<MessageTarget> window, std::string baseUrl) {
  auto fetched = std::make_unique<FetchedManifest>();
  // The window shows its own text for a failed fetch; this one is for the log.
  const bool valid =
      FetchManifest(baseUrl, &fetched->manifest, &fetched->failure.text, &fetched->failure.kind);
  if (!window) return;
  Message message;
  message.id = kMsgManifestFetched;
  message.wParam = valid ? 1 : 0;
  message.record = std::move(fetched);
  window->Post(std::move(message));  // a refused record is destroyed by Post
}

void StartManifestFetch(std::shared_ptr<MessageTarget> window, std::string_view baseUrl) {
  try {
    std::thread(ManifestFetchThread, std::move(window), std::string(baseUrl)).detach();
  } catch (const std::system_error&) {
    // No thread, no message: the window's next refresh tries again.
  }
}

}  // namespace miren

#include "patch/manifest_fetch.h"

#include <system_error>
#include <thread>
#include <utility>

#include "patch/manifest_rules.h"
#include "platform/http.h"

namespace miren {

bool FetchManifest(std::string_view baseUrl, const ManifestTrust& trust, PatchManifest* manifest,
                   std::string* error, FailureKind* kind) {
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
  // The launcher's rules for a fetched text, then the checks of `trust`.
  const auto read = [&url](std::string_view text, PatchManifest* parsed, std::string* why) {
    const ManifestRejection rejection = ReadFetchedManifest(text, parsed);
    if (!rejection.rejected()) return true;
    *why = rejection.LauncherText();
    if (rejection.kind == ManifestRejectionKind::kTooLarge) {
      *why += ": " + platform::UrlWithoutUserInfo(url);
    }
    return false;
  };
  const bool valid = ReadCheckedManifest(body, CurrentManifestChecks(trust), manifest, error, read);
  if (kind != nullptr) *kind = valid ? FailureKind::kNone : FailureKind::kBadManifest;
  return valid;
}

bool FetchManifestFromServers(std::string_view baseUrl, const std::vector<std::string>& mirrors,
                              const ManifestTrust& trust, PatchManifest* manifest,
                              std::string* error, FailureKind* kind, std::string* servedBy) {
  std::vector<std::string_view> servers = {baseUrl};
  servers.insert(servers.end(), mirrors.begin(), mirrors.end());
  Failure first;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    PatchManifest candidate;
    Failure failure;
    if (FetchManifest(servers[i], trust, &candidate, &failure.text, &failure.kind)) {
      *manifest = std::move(candidate);
      if (servedBy != nullptr) *servedBy = std::string(servers[i]);
      return true;
    }
    // A primary's unreadable text is still shown for what it held.
    if (i == 0) {
      first = std::move(failure);
      *manifest = std::move(candidate);
    }
  }
  *error = first.text;
  if (kind != nullptr) *kind = first.kind;
  return false;
}

void ManifestFetchThread(std::shared_ptr<MessageTarget> window, std::string baseUrl,
                         ManifestTrust trust, std::vector<std::string> mirrors) {
  auto fetched = std::make_unique<FetchedManifest>();
  // The window shows its own text for a failed fetch; this one is for the log.
  const bool valid = FetchManifestFromServers(baseUrl, mirrors, trust, &fetched->manifest,
                                              &fetched->failure.text, &fetched->failure.kind);
  // ...but a refused manifest is no unreachable server: the player is told.
  if (!valid && IsManifestRefusal(fetched->failure.text)) fetched->refusal = fetched->failure.text;
  if (!window) return;
  Message message;
  message.id = kMsgManifestFetched;
  message.wParam = valid ? 1 : 0;
  message.record = std::move(fetched);
  window->Post(std::move(message));  // a refused record is destroyed by Post
}

void StartManifestFetch(std::shared_ptr<MessageTarget> window, std::string_view baseUrl,
                        ManifestTrust trust, std::vector<std::string> mirrors) {
  try {
    std::thread(ManifestFetchThread, std::move(window), std::string(baseUrl), std::move(trust),
                std::move(mirrors))
        .detach();
  } catch (const std::system_error&) {
    // No thread, no message: the window's next refresh tries again.
  }
}

}  // namespace miren

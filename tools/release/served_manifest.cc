#include "tools/release/served_manifest.h"

#include "common/text.h"
#include "platform/http.h"

namespace miren::tools {

bool IsHttpUrl(std::string_view target) {
  return StartsWithIgnoreCaseAscii(target, "http://") ||
         StartsWithIgnoreCaseAscii(target, "https://");
}

std::string ReleaseBaseUrl(std::string_view target) {
  constexpr std::string_view kName = "/manifest.txt";
  if (target.size() > kName.size() && target.substr(target.size() - kName.size()) == kName) {
    target.remove_suffix(kName.size() - 1);
  }
  return std::string(target);
}

std::string ServedManifest::shownUrl() const { return platform::UrlWithoutUserInfo(url); }

bool FetchServedManifest(const std::string& baseUrl, ServedManifest* manifest, std::string* error) {
  *manifest = ServedManifest();
  manifest->url = platform::BuildFileUrl(baseUrl, "manifest.txt");
  platform::InternetHandle session = platform::OpenInternetHandle();
  if (!session) {
    *error = "no internet access";
    return false;
  }
  platform::RequestHandle request = platform::OpenUrlChecked(*session, manifest->url, error);
  if (!request) return false;
  for (const char* name : kCacheHeaders) {
    std::string value;
    if (request->QueryHeader(name, &value)) manifest->headers[name] = value;
  }
  return platform::ReadBodyToString(*request, manifest->url, &manifest->text, error);
}

}  // namespace miren::tools

// The manifest a web server hands out right now, fetched as the launcher
// fetches it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace miren::tools {

// True for "http://..." and "https://..." (any case): a published release,
// not a folder.
bool IsHttpUrl(std::string_view target);

// The release's base URL: `target` itself, or without its "manifest.txt"
// when it names the manifest.
std::string ReleaseBaseUrl(std::string_view target);

// The answer's headers that tell how caches may keep the manifest.
inline constexpr const char* kCacheHeaders[] = {"Last-Modified", "Cache-Control", "Expires", "ETag",
                                                "Age"};

struct ServedManifest {
  std::string url;
  // The URL as output shows it: without its user information.
  std::string shownUrl() const;
  std::string text;  // cut after the launcher's limit, as the launcher cuts it
  std::map<std::string, std::string> headers;  // those of kCacheHeaders that came
};

// Fetches base URL + "manifest.txt". False with the launcher's own error text.
bool FetchServedManifest(const std::string& baseUrl, ServedManifest* manifest, std::string* error);

}  // namespace miren::tools

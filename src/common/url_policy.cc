#include "common/url_policy.h"

#include <string>

#include "common/build_settings.h"
#include "common/text.h"

namespace miren {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

std::string Normalised(std::string_view text) { return LowerAscii(TrimSpace(text)); }

// The text after the scheme up to the first of `stops`, or all of it.
std::string_view UpTo(std::string_view rest, std::string_view stops) {
  return rest.substr(0, rest.find_first_of(stops));
}

}  // namespace

bool IsWebUrl(std::string_view text) {
  const std::string url = Normalised(text);
  return url.starts_with(kHttp) || url.starts_with(kHttps);
}

bool IsFeedUrlAllowed(std::string_view text) {
  const std::string url = Normalised(text);
  if (url.starts_with(kHttps)) return url.size() > kHttps.size();
  if (!url.starts_with(kHttp)) return false;
  const std::string_view rest = std::string_view(url).substr(kHttp.size());
  // With user information ("http://localhost:1@elsewhere/") the request would
  // go to the host after the '@', not to this machine.
  if (UpTo(rest, "/?#").find('@') != std::string_view::npos) return false;
  const std::string_view host = UpTo(rest, "/?#:");
  return host == "127.0.0.1" || host == "localhost";
}

bool IsFeedLinkAllowed(std::string_view text) {
  const std::string url = Normalised(text);
  if (!url.starts_with(kHttps)) return false;
  const std::string_view host = UpTo(std::string_view(url).substr(kHttps.size()), "/?#");
  if (host.empty()) return false;
  if (host.find_first_of("@:\\ \t") != std::string_view::npos) return false;
  // No host name holds a control character; a NUL would even cut the link
  // short when it is opened, leaving only the host before it.
  for (char c : host) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  if (host == build_settings::kWebHost || host == build_settings::kDiscordInviteHost ||
      host == build_settings::kDiscordMainHost) {
    return true;
  }
  // A sub-domain at any depth: something, a dot, then the web host.
  const std::string_view web = build_settings::kWebHost;
  return host.size() > web.size() + 1 && host.ends_with(web) &&
         host[host.size() - web.size() - 1] == '.';
}

}  // namespace miren

// Which texts count as URLs for which purpose. Links typed into the settings
// by the server's operator only need a web scheme; feeds must be HTTPS (plain
// HTTP only towards this machine, for testing a feed server); links that
// arrive inside the notice feed must point to the project's own hosts.
// Every predicate looks at a trimmed, lower-cased copy of its argument.
#pragma once

#include <string_view>

namespace miren {

// Starts with "http://" or "https://".
bool IsWebUrl(std::string_view text);

// "https://" followed by at least one character, or "http://" towards
// 127.0.0.1 or localhost (with or without a port, without user information).
bool IsFeedUrlAllowed(std::string_view text);

// "https://" towards the project's web host or one of its sub-domains, or
// towards one of Discord's invite and main hosts; no port, no user
// information, no backslash, blank or control character in the host.
bool IsFeedLinkAllowed(std::string_view text);

}  // namespace miren

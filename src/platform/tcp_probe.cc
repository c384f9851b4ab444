#include "platform/tcp_probe.h"

#include <string_view>

#include "platform/tcp_probe_parts.h"

namespace miren::platform {
namespace {

// Four decimal numbers of 0 to 255 and nothing else, as the system reads a
// dotted address. A leading zero is left to the resolver, which may read
// the number as octal.
bool ParseDottedIpv4(std::string_view text, Ipv4Address* result) {
  Ipv4Address bytes{};
  for (std::size_t part = 0; part < bytes.size(); ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text.front() == '0')) {
      return false;
    }
    bytes[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return false;
  *result = bytes;
  return true;
}

}  // namespace

bool ResolveIpv4(const std::string& address, Ipv4Address* result) {
  return ParseDottedIpv4(address, result) || LookUpIpv4(address, result);
}

bool ProbeTcpConnection(const std::string& address, int port, int timeoutMilliseconds) {
  // An empty name resolves to this machine on Windows; it names no server.
  if (port <= 0 || port > 65535 || address.empty()) return false;
  Ipv4Address target;
  if (!ResolveIpv4(address, &target)) return false;
  return ConnectsWithin(target, static_cast<std::uint16_t>(port), timeoutMilliseconds);
}

}  // namespace miren::platform

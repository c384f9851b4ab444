// The system's part of tcp_probe.h: the resolver and the socket calls. The
// rules for the arguments and the order of resolution are the same on every
// target (tcp_probe.cc).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace miren::platform {

// An IPv4 address, its bytes in network order.
using Ipv4Address = std::array<std::uint8_t, 4>;

// A dotted IPv4 address is taken as it is; anything else is a name, of
// which the resolver's first IPv4 answer counts.
bool ResolveIpv4(const std::string& address, Ipv4Address* result);

// The system's resolver, for IPv4 only; false when the name does not resolve.
bool LookUpIpv4(const std::string& name, Ipv4Address* result);

// Connects to `address`:`port` without blocking, waits at most
// `timeoutMilliseconds` for the connection to be established and closes it.
bool ConnectsWithin(const Ipv4Address& address, std::uint16_t port, int timeoutMilliseconds);

}  // namespace miren::platform

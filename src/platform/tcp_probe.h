// Whether a TCP server accepts connections, without talking to it.
#pragma once

#include <string>

namespace miren::platform {

// Connects over IPv4 to `address` (a dotted IPv4 address, or a name resolved
// for IPv4 only) and `port`, waits at most `timeoutMilliseconds` for the
// connection to be established, then closes it; nothing is sent. False for
// a port outside 1 to 65535, a name that does not resolve, a refused
// connection and the time-out.
bool ProbeTcpConnection(const std::string& address, int port, int timeoutMilliseconds);

}  // namespace miren::platform

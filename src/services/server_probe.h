// The login server's reachability: a TCP connection opened and closed again
// on a worker thread, nothing sent; reported with kMsgServerProbe (wParam 1
// reachable within 3 s, 0 not).
#pragma once

#include <memory>
#include <string>

#include "common/message_target.h"

namespace miren {

inline constexpr int kServerProbeTimeoutMilliseconds = 3000;

// What the window keeps for the server card; only the window thread touches it.
struct ServerProbeState {
  int reachability = -1;  // -1 not probed yet, 0 unreachable, 1 reachable
  bool probeRunning = false;
};

// Does nothing while a probe runs. Without an address or with a port not
// above 0 the server counts as unreachable at once and no thread starts.
// Otherwise starts a worker and marks the probe running; true when it started.
// A server that has not accepted within `timeoutMilliseconds` is unreachable.
bool StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget> target,
                      const std::string& address, int port,
                      int timeoutMilliseconds = kServerProbeTimeoutMilliseconds);

// Takes the result of kMsgServerProbe.
void ApplyServerProbeResult(ServerProbeState* state, const Message& message);

}  // namespace miren

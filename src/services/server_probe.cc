#include "services/server_probe.h"

#include "platform/tcp_probe.h"
#include "platform/worker_thread.h"

namespace miren {

bool StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget> target,
                      const std::string& address, int port, int timeoutMilliseconds) {
  if (state->probeRunning) return false;
  if (address.empty() || port <= 0) {
    state->reachability = 0;
    return false;
  }
  state->probeRunning = true;
  const bool started =
      platform::StartWorkerThread([target = std::move(target), address, port, timeoutMilliseconds] {
        const bool reachable = platform::ProbeTcpConnection(address, port, timeoutMilliseconds);
        target->Post(Message{kMsgServerProbe, reachable ? 1u : 0u, nullptr});
      });
  if (!started) state->probeRunning = false;
  return started;
}

void ApplyServerProbeResult(ServerProbeState* state, const Message& message) {
  state->probeRunning = false;
  state->reachability = message.wParam != 0 ? 1 : 0;
}

}  // namespace miren

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/posix/owned_fd.h"
#include "platform/tcp_probe_parts.h"

namespace miren::platform {
namespace {

// Waits for the connection attempt to finish; true when it was established.
bool WaitConnected(int fd, int timeoutMilliseconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLOUT, 0};
    const int ready = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;  // time-out or failure of the wait itself
    // A refused attempt is also "writable" here; only a clear socket error
    // means the connection exists.
    int error = 0;
    socklen_t length = sizeof error;
    return (entry.revents & POLLOUT) != 0 &&
           getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
}

}  // namespace

bool LookUpIpv4(const std::string& name, Ipv4Address* result) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  std::memcpy(result->data(), &address, result->size());
  freeaddrinfo(found);
  return true;
}

bool ConnectsWithin(const Ipv4Address& address, std::uint16_t port, int timeoutMilliseconds) {
  OwnedFd socketHandle(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socketHandle.get() < 0) return false;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  std::memcpy(&target.sin_addr, address.data(), address.size());
  if (connect(socketHandle.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
    return true;
  }
  // Anything but "in progress" (a refusal reported at once, no route) failed.
  if (errno != EINPROGRESS) return false;
  return WaitConnected(socketHandle.get(), timeoutMilliseconds);
}

}  // namespace miren::platform

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/tcp_probe_parts.h"

namespace miren::platform {
namespace {

bool StartWinsock() {
  // Once per process; never cleaned up, as probes run until the end.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

class OwnedSocket {
 public:
  explicit OwnedSocket(SOCKET socket) : socket_(socket) {}
  ~OwnedSocket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

}  // namespace

bool LookUpIpv4(const std::string& name, Ipv4Address* result) {
  if (!StartWinsock()) return false;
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
  if (!StartWinsock()) return false;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  std::memcpy(&target.sin_addr, address.data(), address.size());
  OwnedSocket socketHandle(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (socketHandle.get() == INVALID_SOCKET) return false;
  u_long nonBlocking = 1;
  if (ioctlsocket(socketHandle.get(), FIONBIO, &nonBlocking) != 0) return false;
  if (connect(socketHandle.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
    return true;
  }
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  // Writable: connected. A refusal shows in the exception set instead.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socketHandle.get(), &writable);
  FD_SET(socketHandle.get(), &failed);
  timeval timeout{};
  const int wait = timeoutMilliseconds > 0 ? timeoutMilliseconds : 0;
  timeout.tv_sec = wait / 1000;
  timeout.tv_usec = (wait % 1000) * 1000;
  if (select(0, nullptr, &writable, &failed, &timeout) <= 0) return false;
  int error = 0;
  int length = sizeof error;
  return FD_ISSET(socketHandle.get(), &writable) &&
         getsockopt(socketHandle.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                    &length) == 0 &&
         error == 0;
}

}  // namespace miren::platform

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/support/tcp_listener.h"

namespace miren::testing {
namespace {

bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int BoundPort(SOCKET s) {
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// Sockets are kept in the int fields of the header: they fit on Windows.
SOCKET AsSocket(int fd) { return static_cast<SOCKET>(fd); }

}  // namespace

TcpListener::TcpListener(int backlog) {
  StartWinsock();
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in address = Loopback(0);
  if (s == INVALID_SOCKET ||
      bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(s, backlog) != 0) {
    ADD_FAILURE() << "cannot listen on the loopback interface";
    if (s != INVALID_SOCKET) closesocket(s);
    return;
  }
  fd_ = static_cast<int>(s);
  port_ = BoundPort(s);
}

TcpListener::~TcpListener() {
  for (int client : clients_) closesocket(AsSocket(client));
  if (fd_ >= 0) closesocket(AsSocket(fd_));
}

bool TcpListener::FillQueue() {
  if (fd_ < 0 || listen(AsSocket(fd_), 0) != 0) return false;
  const sockaddr_in address = Loopback(port_);
  for (int attempt = 0; attempt < 256; ++attempt) {
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (client == INVALID_SOCKET) return false;
    clients_.push_back(static_cast<int>(client));
    u_long nonBlocking = 1;
    ioctlsocket(client, FIONBIO, &nonBlocking);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) continue;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(client, &writable);
    timeval wait{0, 300000};
    if (select(0, nullptr, &writable, nullptr, &wait) == 0) return true;  // left hanging
  }
  return false;
}

int ClosedTcpPort() {
  StartWinsock();
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in address = Loopback(0);
  int port = 0;
  if (s != INVALID_SOCKET &&
      bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    port = BoundPort(s);
  }
  if (s != INVALID_SOCKET) closesocket(s);
  return port;
}

RefusingPort::RefusingPort() {
  StartWinsock();
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const sockaddr_in address = Loopback(0);
  if (s == INVALID_SOCKET ||
      bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    ADD_FAILURE() << "cannot bind a loopback port";
    return;
  }
  socket_ = static_cast<std::intptr_t>(s);
  port_ = BoundPort(s);
}

RefusingPort::~RefusingPort() {
  if (socket_ != -1) closesocket(static_cast<SOCKET>(socket_));
}

}  // namespace miren::testing

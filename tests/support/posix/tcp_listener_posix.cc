#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/tcp_listener.h"

namespace miren::testing {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

TcpListener::TcpListener(int backlog) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd_, backlog) != 0) {
    ADD_FAILURE() << "cannot listen on the loopback interface";
    return;
  }
  port_ = BoundPort(fd_);
}

TcpListener::~TcpListener() {
  for (int client : clients_) close(client);
  if (fd_ >= 0) close(fd_);
}

bool TcpListener::FillQueue() {
  if (fd_ < 0 || listen(fd_, 0) != 0) return false;
  const sockaddr_in address = Loopback(port_);
  for (int attempt = 0; attempt < 32; ++attempt) {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client < 0) return false;
    clients_.push_back(client);
    if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) continue;
    if (errno != EINPROGRESS) return false;
    pollfd entry{client, POLLOUT, 0};
    if (poll(&entry, 1, 300) == 0) return true;  // this one is left hanging: the queue is full
  }
  return false;
}

int ClosedTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    port = BoundPort(fd);
  }
  if (fd >= 0) close(fd);
  return port;
}

RefusingPort::RefusingPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    ADD_FAILURE() << "cannot bind a loopback port";
    return;
  }
  socket_ = fd;
  port_ = BoundPort(fd);
}

RefusingPort::~RefusingPort() {
  if (socket_ >= 0) close(static_cast<int>(socket_));
}

}  // namespace miren::testing

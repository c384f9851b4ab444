// Loopback TCP servers for connection tests: one that accepts, one whose
// queue is full so it never answers, and a port nobody listens on.
#pragma once

#include <cstdint>
#include <vector>

namespace miren::testing {

// Listens on 127.0.0.1 at a free port. The system completes connections into
// the accept queue without the test accepting them.
class TcpListener {
 public:
  explicit TcpListener(int backlog = 16);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int port() const { return port_; }

  // Fills the accept queue (listen with a backlog of 0) until a further
  // connection attempt stays unanswered, so every later attempt times out.
  // False when the queue could not be filled.
  bool FillQueue();

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
};

// A loopback port that was free a moment ago, for a server to bind. Another
// test may take it meanwhile: for a port that must refuse, use RefusingPort.
int ClosedTcpPort();

// Holds a loopback port bound but never listening, so connecting to it is
// refused for as long as this lives and no other server can be given it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  std::intptr_t socket_ = -1;
  int port_ = 0;
};

}  // namespace miren::testing

// The folder's claim is a listening Unix socket in the abstract namespace,
// named after the user and the folder: binding it fails while another
// process holds it, and it goes with its holder's last descriptor. A later
// start connects to it; each connection asks for the window.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/instance_key.h"
#include "platform/posix/owned_fd.h"
#include "platform/single_instance.h"

namespace miren::platform {
namespace {

// The abstract name (leading NUL) and its length for bind and connect.
socklen_t SocketAddress(const std::string& folder, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  const std::string name = "miren-launcher-" + std::to_string(getuid()) + "-" + InstanceKey(folder);
  std::memcpy(address->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

class SocketClaim final : public InstanceClaim {
 public:
  // Takes over the three descriptors.
  SocketClaim(int listener, int wakeRead, int wakeWrite)
      : listener_(listener), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}

  ~SocketClaim() override { Stop(); }

  void ServeWindow(Window& window) override {
    Stop();
    stopping_ = false;
    // The target outlives the window's loop: posts after it are refused.
    std::shared_ptr<MessageTarget> target = window.messageTarget();
    server_ = std::thread([this, target] { Serve(*target); });
  }

 private:
  void Stop() {
    if (!server_.joinable()) return;
    stopping_ = true;
    const char wake = 1;
    (void)!write(wakeWrite_.get(), &wake, 1);
    server_.join();
  }

  void Serve(MessageTarget& target) {
    pollfd watched[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    while (!stopping_) {
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (stopping_ || (watched[1].revents & POLLIN) != 0) return;
      if ((watched[0].revents & POLLIN) == 0) continue;
      // Who connects does not matter: the only request is "show".
      OwnedFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (connection.get() < 0) continue;
      Message show;
      show.id = kMsgBringToFront;
      show.record = std::make_unique<BringToFrontRequest>();
      target.Post(std::move(show));
    }
  }

  OwnedFd listener_;
  OwnedFd wakeRead_;
  OwnedFd wakeWrite_;
  std::atomic<bool> stopping_ = false;
  std::thread server_;
};

}  // namespace

ClaimOutcome ClaimGameFolder(const std::string& folder, std::unique_ptr<InstanceClaim>* claim) {
  OwnedFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return ClaimOutcome::kUnavailable;
  sockaddr_un address;
  const socklen_t length = SocketAddress(folder, &address);
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return errno == EADDRINUSE ? ClaimOutcome::kHeldElsewhere : ClaimOutcome::kUnavailable;
  }
  if (listen(listener.get(), 4) != 0) return ClaimOutcome::kUnavailable;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) return ClaimOutcome::kUnavailable;
  *claim = std::make_unique<SocketClaim>(listener.release(), wake[0], wake[1]);
  return ClaimOutcome::kClaimed;
}

bool AskHolderToShowItsWindow(const std::string& folder) {
  OwnedFd connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.get() < 0) return false;
  sockaddr_un address;
  const socklen_t length = SocketAddress(folder, &address);
  return connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

}  // namespace miren::platform

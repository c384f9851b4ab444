#include <fcntl.h>
#include <unistd.h>

#include "platform/sdl/posted_messages.h"

namespace miren::platform {

Uint32 WakeEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

WakePipe::WakePipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

void WakePipe::Wake() {
  if (fds_[1] < 0) return;
  const char byte = 1;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(fds_[1], &byte, 1);
}

void WakePipe::Drain() {
  char buffer[64];
  while (fds_[0] >= 0 && read(fds_[0], buffer, sizeof buffer) > 0) {
  }
}

WakePipe& TheWakePipe() {
  static WakePipe* pipe = new WakePipe;  // lives as long as the process: workers may post late
  return *pipe;
}

bool SdlMessageTarget::Post(Message message) {
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    wasEmpty = queue_.empty();
    queue_.push_back(std::move(message));
  }
  if (wasEmpty) {
    TheWakePipe().Wake();
    SDL_Event event{};
    event.type = WakeEventType();
    SDL_PushEvent(&event);  // a full queue is awake anyway
  }
  return true;
}

std::deque<Message> SdlMessageTarget::TakeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<Message> taken;
  taken.swap(queue_);
  return taken;
}

void SdlMessageTarget::PutBack(std::deque<Message> messages) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;  // destroyed with `messages`
  for (Message& queued : queue_) messages.push_back(std::move(queued));
  queue_.swap(messages);
}

void SdlMessageTarget::Close() {
  std::deque<Message> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    left.swap(queue_);
  }
}

}  // namespace miren::platform

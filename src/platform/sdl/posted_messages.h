// What workers post to the SDL windows, and how the window thread's loop
// is woken for it.
#pragma once

#include <SDL.h>

#include <deque>
#include <mutex>

#include "platform/window.h"

namespace miren::platform {

// The SDL event that wakes SDL's own wait (video systems other than X11)
// when a worker posted; it carries nothing.
Uint32 WakeEventType();

// Wakes the loop when a worker posted. SDL's own wake-up sends an X event
// to a window through a second display connection; when that window is
// destroyed before the server gets to the event, Xlib reports the error
// later and ends the process. The loop therefore waits on the X connection
// and this pipe itself.
class WakePipe {
 public:
  WakePipe();
  int readEnd() const { return fds_[0]; }
  void Wake();
  void Drain();

 private:
  int fds_[2];
};

// The process's one pipe; it outlives every worker that may still post.
WakePipe& TheWakePipe();

// A window's posted messages, in their order. They wait in a queue of their
// own rather than in SDL's, whose fixed size would make a burst of progress
// messages (one per file while the files are checked) push out the one
// that says the run has ended.
class SdlMessageTarget final : public MessageTarget {
 public:
  bool Post(Message message) override;
  // Everything posted so far, oldest first.
  std::deque<Message> TakeAll();
  // Messages taken but not delivered go back before the ones posted since.
  void PutBack(std::deque<Message> messages);
  // Refuses every later post and destroys what is still queued.
  void Close();

 private:
  std::mutex mutex_;
  bool closed_ = false;        // guarded by mutex_
  std::deque<Message> queue_;  // guarded by mutex_
};

}  // namespace miren::platform

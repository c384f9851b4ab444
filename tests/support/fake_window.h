// A window for tests of dialogs: no display, no loop. It records what the
// dialog asks of it (painting, timers, capture, the end of the run) and
// keeps posted messages until the test hands them to the dialog.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/support/queue_target.h"

namespace miren::testing {

class FakeWindow final : public platform::Window {
 public:
  FakeWindow(platform::WindowHandler& handler, const platform::WindowOptions& options)
      : handler_(handler),
        options_(options),
        frame_(options.width, options.height, platform::PixelFormat::kPremultipliedArgb) {}

  int width() const override { return options_.width; }
  int height() const override { return options_.height; }
  platform::Rect ScreenBounds() const override {
    return {position.x, position.y, position.x + width(), position.y + height()};
  }
  void MoveTo(platform::Point topLeft) override { position = topLeft; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetIcon(const platform::Bitmap& bitmap) override { icon = bitmap; }
  void Invalidate(const platform::Rect& area) override { invalidated.push_back(area); }
  void StartTimer(int id, std::uint32_t periodMs) override { timers[id] = periodMs; }
  void StopTimer(int id) override { timers.erase(id); }
  void Minimize() override { minimized = true; }
  bool IsMinimized() const override { return minimized; }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  void TrackMouseLeave() override { ++leaveRequests; }
  platform::Point PointerPosition() const override { return pointer; }
  int RunModal() override { return result; }
  void EndModal(int value) override {
    result = value;
    ended = true;
  }
  std::shared_ptr<MessageTarget> messageTarget() override { return target; }

  // Hands every posted message to the dialog, in order; the number handed.
  int DeliverPosted() {
    int count = 0;
    while (target->Pending() > 0) {
      std::optional<Message> message = target->Wait(std::chrono::milliseconds(0));
      if (!message) break;
      handler_.OnMessage(std::move(*message));
      ++count;
    }
    return count;
  }

  // Paints what was invalidated, as the loop would, and forgets it.
  void PaintInvalidated() {
    for (const platform::Rect& area : invalidated) handler_.OnPaint(frame_, area);
    invalidated.clear();
  }

  const platform::WindowOptions& options() const { return options_; }
  const platform::Bitmap& frame() const { return frame_; }

  std::string caption;
  platform::Bitmap icon;
  platform::Point position;
  platform::Point pointer;
  std::vector<platform::Rect> invalidated;
  std::map<int, std::uint32_t> timers;
  bool minimized = false;
  bool captured = false;
  int leaveRequests = 0;
  bool ended = false;
  int result = 0;
  std::shared_ptr<QueueMessageTarget> target = std::make_shared<QueueMessageTarget>();

 private:
  platform::WindowHandler& handler_;
  platform::WindowOptions options_;
  platform::Bitmap frame_;
};

}  // namespace miren::testing

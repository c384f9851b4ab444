// The launcher's own message box: the question, warning and error boxes
// drawn with the toolkit in the launcher's theme, as a modal child window of
// their owner. It keeps the keyboard of a system box: Enter presses the
// focused button (the first one to begin with), Space too, Tab and Shift+Tab
// or the arrow keys move the focus, Escape and Alt+F4 give the box's cancel
// choice. Installed as the message-box presenter, so a test's handler still
// answers first and no test ever waits for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace miren {

// Where everything of one box goes; its size follows the wrapped text.
struct MessageBoxLayout {
  int width = 0;
  int height = 0;
  platform::RectF icon;                  // empty without an icon
  platform::RectF text;                  // the wrapped lines, 20 pixels apart
  std::vector<std::string> lines;        // the text as it is drawn
  std::vector<platform::RectF> buttons;  // left to right
};

inline constexpr int kMessageBoxWidth = 440;
inline constexpr int kMessageBoxCaptionHeight = 48;
inline constexpr float kMessageBoxLineHeight = 20;
inline constexpr float kMessageBoxTextSize = 14;

// `measure` measures the text as the box will draw it.
MessageBoxLayout LayOutMessageBox(const platform::MessageBoxRequest& request,
                                  platform::Canvas& measure);

// The lines `text` wraps to at `width`: broken at spaces and at its own line
// feeds; a word wider than the line gets a line of its own.
std::vector<std::string> WrapText(platform::Canvas& measure, std::string_view text,
                                  const platform::Font& font, float width);

class MessageBoxDialog final : public platform::WindowHandler {
 public:
  MessageBoxDialog(platform::MessageBoxRequest request, platform::Argb accent,
                   MessageBoxLayout layout);

  // Set by the window that runs the box; ends its run with the answer.
  void Attach(platform::Window* window) { window_ = window; }
  // The answer once the box ended: the button pressed or the cancel choice.
  platform::MessageBoxAnswer answer() const { return answer_; }
  bool ended() const { return ended_; }
  int focused() const { return focused_; }
  const MessageBoxLayout& layout() const { return layout_; }

  void Paint(platform::Canvas& canvas) const;

  // platform::WindowHandler
  void OnPaint(platform::Bitmap& frame, const platform::Rect& area) override;
  void OnButtonDown(platform::MouseButton button, platform::Point point) override;
  void OnButtonUp(platform::MouseButton button, platform::Point point) override;
  void OnMouseMove(platform::Point point) override;
  void OnMouseLeave() override;
  void OnKey(platform::Key key) override;
  void OnCloseRequest() override;
  bool IsDragArea(platform::Point point) override;
  platform::CursorShape CursorAt(platform::Point point) override;

 private:
  int ButtonAt(platform::Point point) const;
  void End(platform::MessageBoxAnswer answer);
  void Repaint();

  platform::MessageBoxRequest request_;
  platform::Argb accent_;
  MessageBoxLayout layout_;
  std::vector<platform::MessageBoxAnswer> answers_;  // one per button
  std::vector<std::string> labels_;
  int focused_ = 0;
  int hovered_ = -1;
  int pressed_ = -1;
  bool trackingLeave_ = false;
  bool ended_ = false;
  platform::MessageBoxAnswer answer_;
  platform::Window* window_ = nullptr;
};

// Shows the themed box over its owner and waits for the answer. Where no
// window can be opened, the system's box answers instead.
platform::MessageBoxAnswer ShowThemedMessageBox(const platform::MessageBoxRequest& request,
                                                platform::Argb accent);

// Installs the themed box as the presenter for boxes asked on this thread
// (the window thread; other threads get the system's box), with the accent
// `accent` gives at the time, for as long as it lives.
class ScopedThemedMessageBoxes {
 public:
  explicit ScopedThemedMessageBoxes(std::function<platform::Argb()> accent);
  ~ScopedThemedMessageBoxes();
  ScopedThemedMessageBoxes(const ScopedThemedMessageBoxes&) = delete;
  ScopedThemedMessageBoxes& operator=(const ScopedThemedMessageBoxes&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

}  // namespace miren

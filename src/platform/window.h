// The windows of the launcher: borderless, owner-drawn surfaces without child
// controls. A window keeps one off-screen frame of its own size; painting
// draws into that frame and the window shows only the parts that changed.
// Input, timers and worker messages reach the window's handler as the small
// event types below, always on the thread that runs the window's loop.
//
// Every method of Window runs on the window's thread, except the message
// target's Post, which any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/message_target.h"
#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "platform/message_box.h"

namespace miren::platform {

class Window;

// Results a modal run ends with.
inline constexpr int kDialogResultOk = 1;
inline constexpr int kDialogResultCancel = 2;

enum class MouseButton { kLeft, kMiddle, kRight };
// The only keys the dialogs react to. kBackTab is Shift+Tab.
enum class Key { kEnter, kEscape, kTab, kBackTab, kLeft, kRight, kSpace };
enum class CursorShape { kArrow, kHand };

// What the window asks of the dialog behind it. Points are client pixels.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;

  // Draws at least `area` of the window into `frame` (premultiplied ARGB of
  // the window's size times its scale, kept between paints: what lies
  // outside `area` is still the previous picture). Only reads the dialog's
  // state. Every point and area the handler sees is in layout pixels, the
  // window's size at scale 1.
  virtual void OnPaint(Bitmap& frame, const Rect& area) = 0;
  // The window is now drawn at another scale (it moved to a monitor of
  // another scale); a repaint of everything follows.
  virtual void OnScaleChanged(float scale) { (void)scale; }

  virtual void OnButtonDown(MouseButton button, Point point) {
    (void)button;
    (void)point;
  }
  virtual void OnButtonUp(MouseButton button, Point point) {
    (void)button;
    (void)point;
  }
  virtual void OnMouseMove(Point point) { (void)point; }
  // Once after each TrackMouseLeave, when the pointer has left the window.
  virtual void OnMouseLeave() {}
  // Wheel notches: positive away from the user (scroll up), negative towards.
  virtual void OnWheel(Point point, int notches) {
    (void)point;
    (void)notches;
  }
  virtual void OnKey(Key key) { (void)key; }
  // The desktop asked the window to close (a window-manager close, Alt+F4,
  // also where no window manager turns Alt+F4 into a close).
  // The window stays open unless the handler ends the run.
  virtual void OnCloseRequest() {}
  virtual void OnTimer(int id) { (void)id; }
  // A message a worker posted to the window's message target; the handler
  // owns its record.
  virtual void OnMessage(Message message) { (void)message; }

  // True when the point is a place the window is moved from, as by a
  // caption. Asked for presses (and possibly for moves, so it must be cheap
  // and change nothing). A press there never reaches OnButtonDown: the
  // platform's own move follows the pointer instead.
  virtual bool IsDragArea(Point point) {
    (void)point;
    return false;
  }
  // The pointer's shape over the point; asked whenever the pointer moves.
  virtual CursorShape CursorAt(Point point) {
    (void)point;
    return CursorShape::kArrow;
  }
};

struct WindowOptions {
  int width = 0;
  int height = 0;
  std::string caption;  // UTF-8
  // The window is centred on its owner's rectangle, or in the desktop's work
  // area without one. While the window's modal run lasts, the owner takes no
  // input (it still paints, and its timers and messages still arrive).
  Window* owner = nullptr;
  // Width and height of the corner ellipses of the rounded shape
  // (rectangle 0, 0, width + 1, height + 1); 0 keeps the plain rectangle.
  // Where the platform cannot shape a window, it stays a plain rectangle.
  int cornerEllipse = 0;
  Bitmap icon;  // straight ARGB; empty: the platform's default icon
};

class Window {
 public:
  virtual ~Window() = default;

  // The size in layout pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Physical pixels per layout pixel: the monitor's scale, as far as the
  // window fits its work area at it.
  virtual float scale() const { return 1; }
  // The window's rectangle in screen pixels.
  virtual Rect ScreenBounds() const = 0;
  // Moves the window's top-left corner (screen pixels) without activating it
  // or changing its size; far outside the screen hides it from the user.
  virtual void MoveTo(Point topLeft) = 0;

  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetIcon(const Bitmap& icon) = 0;

  // Asks for `area` (clipped to the window) to be painted and shown; the
  // areas asked for before the next paint are painted together.
  virtual void Invalidate(const Rect& area) = 0;
  void InvalidateAll() { Invalidate({0, 0, width(), height()}); }

  // Starts the timer `id`, or restarts it with the new period; it fires every
  // `periodMs` on the window thread until stopped.
  virtual void StartTimer(int id, std::uint32_t periodMs) = 0;
  virtual void StopTimer(int id) = 0;

  virtual void Minimize() = 0;
  virtual bool IsMinimized() const = 0;

  // While captured, moves and the button release arrive even outside the window.
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  // Asks for one OnMouseLeave when the pointer next leaves the window.
  virtual void TrackMouseLeave() = 0;
  // The pointer's position in client pixels (may lie outside the window).
  virtual Point PointerPosition() const = 0;

  // Shows the window and runs its loop until EndModal; returns its result.
  virtual int RunModal() = 0;
  // Ends the running modal loop once the current event is handled; the
  // window is hidden and posts to its target are refused from then on.
  virtual void EndModal(int result) = 0;

  // Posts into this window's loop; OnMessage receives them in order. Refuses
  // once the loop has ended; records still queued then are destroyed.
  virtual std::shared_ptr<MessageTarget> messageTarget() = 0;

  // A message box owned by this window (the request's owner is set to it),
  // through ShowMessageBox, so a test's handler answers instead.
  MessageBoxAnswer ShowMessageBox(MessageBoxRequest request) {
    request.owner = this;
    return platform::ShowMessageBox(request);
  }
};

// Opens a hidden window for the handler, which must outlive it. Null, with
// the reason in *error, when no window can be opened (no display, or the
// platform refused one).
std::unique_ptr<Window> OpenWindow(WindowHandler& handler, const WindowOptions& options,
                                   std::string* error);

// As OpenWindow, but where no window can be opened on a display (none is
// set, or it refuses), a window that exists off-screen only: it paints into
// its frame, runs its timers and takes worker messages, but is never seen
// and gets no input. For unattended runs such as snapshot mode over SSH or
// in CI. Null, with the reasons in *error, when neither can be opened.
std::unique_ptr<Window> OpenWindowOrOffscreen(WindowHandler& handler, const WindowOptions& options,
                                              std::string* error);

}  // namespace miren::platform

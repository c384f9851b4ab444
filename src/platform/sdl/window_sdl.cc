// The windows of this target on SDL2. The only file that turns SDL events
// into our own input events; every window of the thread shares one loop,
// so a modal dialog's loop still paints its owner, fires its timers and
// hands it its worker messages, and only the input is held back.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/dirty_areas.h"
#include "platform/drawing_scale.h"
#include "platform/sdl/desktop_scale.h"
#include "platform/sdl/display_connection.h"
#include "platform/sdl/posted_messages.h"
#include "platform/sdl/sdl_surface.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/shaped_window.h"
#include "platform/window.h"

namespace miren::platform {
namespace {

class SdlWindow;

// Every live window of the window thread, for routing events by window id.
std::vector<SdlWindow*>& LiveWindows() {
  static std::vector<SdlWindow*> windows;
  return windows;
}

// A surface holding a copy of a straight-alpha bitmap.
SdlSurfacePtr SurfaceFromBitmap(const Bitmap& bitmap) {
  if (bitmap.empty()) return nullptr;
  const Bitmap straight = bitmap.ConvertedTo(PixelFormat::kArgb);
  SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, straight.width(), straight.height(), 32,
                                                       SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  for (int y = 0; y < straight.height(); ++y) {
    std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, straight.row(y),
                static_cast<size_t>(straight.width()) * 4);
  }
  return surface;
}

// Whether some of `bounds` (screen pixels) lies on one of the displays.
bool OnSomeDisplay(const Rect& bounds) {
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(i, &display) != 0) continue;
    const Rect area{display.x, display.y, display.x + display.w, display.y + display.h};
    if (!Intersection(bounds, area).empty()) return true;
  }
  return false;
}

// The two pointer shapes, made when first needed while windows are open.
struct SystemCursors {
  SDL_Cursor* arrow = nullptr;
  SDL_Cursor* hand = nullptr;
};

SystemCursors& TheSystemCursors() {
  static SystemCursors cursors;
  return cursors;
}

SDL_Cursor* SystemCursor(CursorShape shape) {
  SystemCursors& cursors = TheSystemCursors();
  const bool hand = shape == CursorShape::kHand;
  SDL_Cursor*& cursor = hand ? cursors.hand : cursors.arrow;
  if (cursor == nullptr) {
    cursor = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  }
  return cursor;
}

// With the last window: SDL would free them itself when its video stops,
// leaving shapes that a later window could no longer use.
void FreeSystemCursors() {
  SystemCursors& cursors = TheSystemCursors();
  for (SDL_Cursor** cursor : {&cursors.arrow, &cursors.hand}) {
    if (*cursor != nullptr) SDL_FreeCursor(*cursor);
    *cursor = nullptr;
  }
}

// Our own event loop over every window of the thread.
void RunLoopUntil(const bool& ended);

class SdlWindow final : public Window {
 public:
  // `options` in layout pixels; the window is `scale` times their size.
  SdlWindow(WindowHandler& handler, SDL_Window* window, const WindowOptions& options, float scale)
      : handler_(handler),
        window_(window),
        id_(SDL_GetWindowID(window)),
        owner_(options.owner),
        width_(options.width),
        height_(options.height),
        scale_(scale),
        frame_(ScaledLength(options.width, scale), ScaledLength(options.height, scale),
               PixelFormat::kPremultipliedArgb),
        target_(std::make_shared<SdlMessageTarget>()) {
    SDL_SetWindowHitTest(window_, &SdlWindow::HitTestCallback, this);
    if (!options.icon.empty()) SetIcon(options.icon);
    LiveWindows().push_back(this);
  }

  ~SdlWindow() override {
    target_->Close();
    auto& live = LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty()) FreeSystemCursors();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  Uint32 id() const { return id_; }
  SDL_Window* sdlWindow() const { return window_; }

  int width() const override { return width_; }
  int height() const override { return height_; }
  float scale() const override { return scale_; }

  Rect ScreenBounds() const override {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    return {x, y, x + frame_.width(), y + frame_.height()};
  }

  void MoveTo(Point topLeft) override {
    SDL_SetWindowPosition(window_, topLeft.x, topLeft.y);
    // A window manager pulls a window that lies wholly off the screens back
    // to their edge, so such a window is not shown at all: it still paints,
    // and its timers and messages still arrive.
    offScreen_ = !OnSomeDisplay(
        {topLeft.x, topLeft.y, topLeft.x + frame_.width(), topLeft.y + frame_.height()});
    if (offScreen_) {
      SDL_HideWindow(window_);
    } else if (running_) {
      SDL_ShowWindow(window_);
    }
  }

  void SetCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_, caption.c_str());
  }

  void SetIcon(const Bitmap& icon) override {
    SdlSurfacePtr surface = SurfaceFromBitmap(icon);
    if (surface) SDL_SetWindowIcon(window_, surface.get());
  }

  void Invalidate(const Rect& area) override { dirty_.Add(area, {0, 0, width(), height()}); }

  void StartTimer(int id, std::uint32_t periodMs) override {
    const std::uint64_t due = SDL_GetTicks64() + std::max<std::uint32_t>(periodMs, 1);
    for (Timer& timer : timers_) {
      if (timer.id == id) {
        timer.period = std::max<std::uint32_t>(periodMs, 1);
        timer.due = due;
        return;
      }
    }
    timers_.push_back({id, std::max<std::uint32_t>(periodMs, 1), due});
  }

  void StopTimer(int id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [id](const Timer& timer) { return timer.id == id; }),
                  timers_.end());
  }

  void Minimize() override { SDL_MinimizeWindow(window_); }
  bool IsMinimized() const override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
  }

  void CaptureMouse() override { SDL_CaptureMouse(SDL_TRUE); }
  void ReleaseMouse() override { SDL_CaptureMouse(SDL_FALSE); }
  void TrackMouseLeave() override { trackingLeave_ = true; }

  Point PointerPosition() const override {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    const Rect bounds = ScreenBounds();
    return Layout(x - bounds.left, y - bounds.top);
  }

  int RunModal() override {
    ended_ = false;
    SdlWindow* owner = LiveOwner();
    if (owner != nullptr) {
      ++owner->modalChildren_;
      SDL_SetWindowModalFor(window_, owner->window_);
    }
    if (!offScreen_) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    }
    InvalidateAll();
    running_ = true;
    RunLoopUntil(ended_);
    running_ = false;
    SDL_HideWindow(window_);
    if (owner != nullptr && LiveOwner() == owner) --owner->modalChildren_;
    target_->Close();
    SDL_CaptureMouse(SDL_FALSE);
    return result_;
  }

  void EndModal(int result) override {
    result_ = result;
    ended_ = true;
  }

  std::shared_ptr<MessageTarget> messageTarget() override { return target_; }

  // --- the loop's side ---

  std::deque<Message> TakeMessages() { return target_->TakeAll(); }
  // Puts undelivered messages back in front of any posted since.
  void ReturnMessages(std::deque<Message> messages) { target_->PutBack(std::move(messages)); }
  void DeliverMessage(Message message) {
    if (message.id == kMsgBringToFront &&
        dynamic_cast<const BringToFrontRequest*>(message.record.get()) != nullptr) {
      if (offScreen_) return;
      if (IsMinimized()) SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
      return;
    }
    handler_.OnMessage(std::move(message));
  }

  // Milliseconds until this window's next timer is due; -1 without timers.
  std::int64_t MillisecondsToNextTimer(std::uint64_t now) const {
    std::int64_t wait = -1;
    for (const Timer& timer : timers_) {
      const std::int64_t left = timer.due > now ? static_cast<std::int64_t>(timer.due - now) : 0;
      if (wait < 0 || left < wait) wait = left;
    }
    return wait;
  }

  // Fires every timer that is due. A handler may start or stop timers, so
  // each id is looked up again before it fires.
  void FireDueTimers(std::uint64_t now) {
    std::vector<int> due;
    for (Timer& timer : timers_) {
      if (timer.due > now) continue;
      due.push_back(timer.id);
      // A late tick is not made up for: the next one is a period from now.
      timer.due = std::max(timer.due + timer.period, now + 1);
    }
    for (int id : due) {
      const bool stillRunning = std::any_of(timers_.begin(), timers_.end(),
                                            [id](const Timer& timer) { return timer.id == id; });
      if (stillRunning) handler_.OnTimer(id);
    }
  }

  // Paints the areas asked for and shows them.
  void PaintPending() {
    if (dirty_.empty() || IsMinimized()) return;
    const std::vector<Rect> areas = dirty_.Take();
    for (const Rect& area : areas) handler_.OnPaint(frame_, area);
    Present(areas);
  }

  // Shows parts (layout pixels) of the kept frame again, without painting.
  void Present(const std::vector<Rect>& areas) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    std::vector<SDL_Rect> rects;
    for (const Rect& area : areas) {
      const Rect r = Intersection(
          ScaledRect(area, scale_),
          {0, 0, std::min(frame_.width(), surface->w), std::min(frame_.height(), surface->h)});
      if (r.empty()) continue;
      const Uint32* source = frame_.row(r.top) + r.left;
      Uint8* target = static_cast<Uint8*>(surface->pixels) + r.top * surface->pitch +
                      r.left * surface->format->BytesPerPixel;
      SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_ARGB8888, source, frame_.width() * 4,
                        surface->format->format, target, surface->pitch);
      rects.push_back({r.left, r.top, r.width(), r.height()});
    }
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  void PresentAll() { Present({{0, 0, width(), height()}}); }

  void Dispatch(const SDL_Event& event) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        DispatchWindowEvent(event.window);
        return;
      case SDL_MOUSEMOTION:
        if (!TakesInput()) return;
        handler_.OnMouseMove(Layout(event.motion.x, event.motion.y));
        UpdateCursor(Layout(event.motion.x, event.motion.y));
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (!TakesInput()) {
          RaiseModalChild();
          return;
        }
        handler_.OnButtonDown(ButtonOf(event.button.button),
                              Layout(event.button.x, event.button.y));
        UpdateCursor(Layout(event.button.x, event.button.y));
        return;
      case SDL_MOUSEBUTTONUP:
        if (!TakesInput()) return;
        handler_.OnButtonUp(ButtonOf(event.button.button), Layout(event.button.x, event.button.y));
        UpdateCursor(Layout(event.button.x, event.button.y));
        return;
      case SDL_MOUSEWHEEL: {
        if (!TakesInput() || event.wheel.y == 0) return;
        const int notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        handler_.OnWheel(Layout(event.wheel.mouseX, event.wheel.mouseY), notches);
        return;
      }
      case SDL_KEYDOWN:
        if (!TakesInput() || event.key.repeat != 0) return;
        OnKeyDown(event.key.keysym);
        return;
      default:
        return;
    }
  }

 private:
  void OnKeyDown(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        return handler_.OnKey(Key::kEnter);
      case SDLK_ESCAPE:
        return handler_.OnKey(Key::kEscape);
      case SDLK_TAB:
        return handler_.OnKey(shift ? Key::kBackTab : Key::kTab);
      case SDLK_LEFT:
        return handler_.OnKey(Key::kLeft);
      case SDLK_RIGHT:
        return handler_.OnKey(Key::kRight);
      case SDLK_SPACE:
        return handler_.OnKey(Key::kSpace);
      case SDLK_F4:
        // A desktop without a window manager leaves Alt+F4 to the window.
        if ((key.mod & KMOD_ALT) != 0) handler_.OnCloseRequest();
        return;
      default:
        return;
    }
  }

  struct Timer {
    int id = 0;
    std::uint32_t period = 1;
    std::uint64_t due = 0;
  };

  static SDL_HitTestResult SDLCALL HitTestCallback(SDL_Window*, const SDL_Point* area, void* data) {
    auto* self = static_cast<SdlWindow*>(data);
    if (!self->TakesInput()) return SDL_HITTEST_NORMAL;
    return self->handler_.IsDragArea(self->Layout(area->x, area->y)) ? SDL_HITTEST_DRAGGABLE
                                                                     : SDL_HITTEST_NORMAL;
  }

  static MouseButton ButtonOf(Uint8 button) {
    if (button == SDL_BUTTON_RIGHT) return MouseButton::kRight;
    if (button == SDL_BUTTON_MIDDLE) return MouseButton::kMiddle;
    return MouseButton::kLeft;
  }

  // The owner, when it is still open.
  SdlWindow* LiveOwner() const {
    for (SdlWindow* window : LiveWindows()) {
      if (window == owner_) return window;
    }
    return nullptr;
  }

  bool TakesInput() const { return modalChildren_ == 0; }

  void RaiseModalChild() {
    for (SdlWindow* window : LiveWindows()) {
      if (window->owner_ == this && window->modalChildren_ == 0) SDL_RaiseWindow(window->window_);
    }
  }

  // The pointer's shape is the program's, not this window's: another window
  // may have changed it since.
  // A point of the window in physical pixels as a layout point.
  Point Layout(int x, int y) const {
    return {static_cast<int>(std::floor(x / scale_)), static_cast<int>(std::floor(y / scale_))};
  }

  void UpdateCursor(Point point) {
    SDL_Cursor* cursor = SystemCursor(handler_.CursorAt(point));
    if (SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
  }

  void DispatchWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED:
        PresentAll();
        return;
      case SDL_WINDOWEVENT_LEAVE:
        if (!trackingLeave_) return;
        trackingLeave_ = false;
        handler_.OnMouseLeave();
        return;
      case SDL_WINDOWEVENT_CLOSE:
        if (TakesInput()) handler_.OnCloseRequest();
        return;
      default:
        return;
    }
  }

  WindowHandler& handler_;
  SDL_Window* window_;
  const Uint32 id_;
  Window* owner_;
  const int width_;   // layout pixels
  const int height_;  // layout pixels
  const float scale_;
  Bitmap frame_;  // physical pixels: the layout size times the scale
  DirtyAreas dirty_;
  std::vector<Timer> timers_;
  std::shared_ptr<SdlMessageTarget> target_;
  int modalChildren_ = 0;  // modal runs over this window; input waits while any lasts
  bool trackingLeave_ = false;
  bool offScreen_ = false;  // moved wholly off the screens: not shown
  bool running_ = false;    // the modal run lasts
  bool ended_ = false;
  int result_ = kDialogResultCancel;
};

SdlWindow* FindWindow(Uint32 id) {
  for (SdlWindow* window : LiveWindows()) {
    if (window->id() == id) return window;
  }
  return nullptr;
}

Uint32 WindowIdOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    default:
      return 0;
  }
}

// Input and window events go to their window; the wake event only ended a wait.
void Dispatch(const SDL_Event& event) {
  SdlWindow* window = FindWindow(WindowIdOf(event));
  if (window != nullptr) window->Dispatch(event);
}

// Hands every window its posted messages, in order, until the run ends.
bool DeliverMessages(const bool& ended) {
  bool delivered = false;
  for (SdlWindow* window : std::vector<SdlWindow*>(LiveWindows())) {
    if (FindWindow(window->id()) != window) continue;
    std::deque<Message> messages = window->TakeMessages();
    while (!messages.empty()) {
      // A run that ended (or a window that closed) leaves the rest to the
      // target, which destroys them when it closes.
      if (ended || FindWindow(window->id()) != window) {
        window->ReturnMessages(std::move(messages));
        break;
      }
      Message message = std::move(messages.front());
      messages.pop_front();
      window->DeliverMessage(std::move(message));
      delivered = true;
    }
  }
  return delivered;
}

// Blocks until an X event or a posted message may be there, or `waitMs`
// passed (-1: no limit).
void WaitForEvents(int connection, std::int64_t waitMs) {
  const int timeout = waitMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(waitMs, 1 << 30));
  if (connection < 0) {
    // Another video system: SDL's own wait, whose wake-up it handles.
    SDL_WaitEventTimeout(nullptr, timeout < 0 ? 1 << 30 : timeout);
    return;
  }
  pollfd fds[2] = {{connection, POLLIN, 0}, {TheWakePipe().readEnd(), POLLIN, 0}};
  poll(fds, TheWakePipe().readEnd() >= 0 ? 2 : 1, timeout);
  TheWakePipe().Drain();
}

void RunLoopUntil(const bool& ended) {
  while (!ended) {
    // Copies: a handler may open or close windows.
    for (SdlWindow* window : std::vector<SdlWindow*>(LiveWindows())) {
      if (FindWindow(window->id()) == window) window->PaintPending();
    }
    // Painting talks to the X server, which may leave events in Xlib's own
    // queue: pumping moves them into SDL's before anything waits.
    SDL_PumpEvents();
    SDL_Event event;
    bool handled = false;
    while (!ended && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Dispatch(event);
      handled = true;
    }
    if (!ended && DeliverMessages(ended)) handled = true;
    if (ended) break;
    std::uint64_t now = SDL_GetTicks64();
    std::int64_t wait = -1;
    for (SdlWindow* window : LiveWindows()) {
      const std::int64_t left = window->MillisecondsToNextTimer(now);
      if (left >= 0 && (wait < 0 || left < wait)) wait = left;
    }
    if (!handled && wait != 0 && !LiveWindows().empty()) {
      WaitForEvents(DisplayConnectionOf(LiveWindows().front()->sdlWindow()), wait);
    }
    now = SDL_GetTicks64();
    for (SdlWindow* window : std::vector<SdlWindow*>(LiveWindows())) {
      if (FindWindow(window->id()) == window) window->FireDueTimers(now);
      if (ended) break;
    }
  }
}

// The video drivers to try, by the displays the environment names: SDL then
// neither probes a display system that is not there (which writes its own
// complaints to standard error) nor falls back to one that draws nowhere.
// An SDL_VIDEODRIVER of the user's still takes precedence over the hint.
bool ChooseVideoDrivers(std::string* error) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string drivers;
  if (x11 != nullptr && *x11 != '\0') drivers = "x11";
  if (wayland != nullptr && *wayland != '\0') drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) {
    *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

// The video drivers whose windows a person sees on this target.
bool ShowsWindows(const char* driver) {
  if (driver == nullptr) return false;
  const std::string name = driver;
  return name == "x11" || name == "wayland";
}

// Where the window's top-left corner goes: centred on the owner, else in the
// work area of the primary display.
Point CentredPosition(const WindowOptions& options) {
  Rect area{0, 0, options.width, options.height};
  if (options.owner != nullptr) {
    area = options.owner->ScreenBounds();
  } else {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      area = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    }
  }
  return {area.left + (area.width() - options.width) / 2,
          area.top + (area.height() - options.height) / 2};
}

// Starts SDL's video on the drivers the hint names and opens the window
// there. With `visibleOnly` a driver that shows no window is refused.
std::unique_ptr<Window> OpenOnVideoDriver(WindowHandler& handler, const WindowOptions& options,
                                          bool visibleOnly, std::string* reason) {
  // A launcher must not stop the screen saver, and the terminal's signals
  // end it as any program, instead of becoming a quit event nobody reads.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The first click on an inactive window is a click, as on the desktop's dialogs.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The frame is copied into the window as it is; an accelerated surface
  // would make SDL recreate the window, which loses its shape.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *reason = SDL_GetError();
    return nullptr;
  }
  if (visibleOnly && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
    // SDL falls back to drivers that draw nowhere when the display cannot
    // be reached; a window there would wait for a person who never sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    *reason = std::string("the display cannot be reached (only the \"") +
              (driver != nullptr ? driver : "") + "\" video driver started)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Drawn at the desktop's scale (a dialog at its owner's), as far as it fits.
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(0, &usable);
  const float scale = options.owner != nullptr ? options.owner->scale()
                                               : FittingScale(DesktopScale(), options.width,
                                                              options.height, usable.w, usable.h);
  WindowOptions scaled = options;
  scaled.width = ScaledLength(options.width, scale);
  scaled.height = ScaledLength(options.height, scale);
  scaled.cornerEllipse = ScaledLength(options.cornerEllipse, scale);
  SDL_Window* window = CreateShapedOrPlain(scaled, CentredPosition(scaled));
  if (window != nullptr) return std::make_unique<SdlWindow>(handler, window, options, scale);
  *reason = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return nullptr;
}

}  // namespace

SDL_Window* SdlWindowOf(const Window* window) {
  const auto* sdl = dynamic_cast<const SdlWindow*>(window);
  return sdl != nullptr ? sdl->sdlWindow() : nullptr;
}

std::unique_ptr<Window> OpenWindow(WindowHandler& handler, const WindowOptions& options,
                                   std::string* error) {
  std::string reason;
  if (!Bitmap::IsValidSize(options.width, options.height)) {
    reason = "invalid window size";
  } else if (ChooseVideoDrivers(&reason)) {
    std::unique_ptr<Window> window =
        OpenOnVideoDriver(handler, options, /*visibleOnly=*/true, &reason);
    if (window) return window;
  }
  if (error != nullptr) *error = reason.empty() ? "unknown error" : reason;
  return nullptr;
}

std::unique_ptr<Window> OpenWindowOrOffscreen(WindowHandler& handler, const WindowOptions& options,
                                              std::string* error) {
  std::string reason;
  std::unique_ptr<Window> window = OpenWindow(handler, options, &reason);
  if (window || !Bitmap::IsValidSize(options.width, options.height)) {
    if (!window && error != nullptr) *error = reason;
    return window;
  }
  // SDL's off-screen driver keeps the same window in memory only. While the
  // window holds the video subsystem, its other users (the display modes)
  // share that driver; later starts choose a driver afresh.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  std::string offscreenReason;
  window = OpenOnVideoDriver(handler, options, /*visibleOnly=*/false, &offscreenReason);
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!window && error != nullptr) *error = reason + "; off-screen: " + offscreenReason;
  return window;
}

}  // namespace miren::platform

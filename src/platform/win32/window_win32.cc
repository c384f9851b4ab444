// The windows of this target on raw Win32: borderless pop-ups with a
// rounded region, painted from one kept off-screen frame. The only file that
// turns window messages into our own input events. Every window of the
// thread shares the thread's message queue, so a modal dialog's loop still
// paints its owner, fires its timers and hands it its worker messages; the
// owner is disabled meanwhile, so only its input waits.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/dirty_areas.h"
#include "platform/drawing_scale.h"
#include "platform/win32/keys_win32.h"
#include "platform/win32/layered_surface.h"
#include "platform/win32/monitor_scale.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wide.h"
#include "platform/window.h"

namespace miren::platform {
namespace {

constexpr wchar_t kWindowClass[] = L"MirenLauncherWindow";
constexpr int kIconResource = 128;
// Worker messages travel as themselves: the application range, wParam as
// posted and the record's pointer in lParam.
constexpr UINT kFirstWorkerMessage = WM_APP;
constexpr UINT kLastWorkerMessage = 0xBFFF;
// A message-only or layered window gets no WM_PAINT: it asks itself to
// paint instead.
constexpr UINT kPaintOffscreen = WM_USER + 1;
// Windows 11's rounded corners for a window (DWMWA_WINDOW_CORNER_PREFERENCE
// with DWMWCP_ROUND); older systems refuse the attribute.
constexpr DWORD kCornerPreferenceAttribute = 33;
constexpr DWORD kRoundCorners = 2;

// True on Windows 11 (build 22000) and later, whose window manager rounds
// windows' corners; ntdll tells the true version whatever the manifest says.
bool IsWindows11OrLater() {
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const bool later = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get = ntdll == nullptr ? GetVersion{}
                                      : reinterpret_cast<GetVersion>(reinterpret_cast<void*>(
                                            GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return get != nullptr && get(&version) == 0 &&
           (version.dwMajorVersion > 10 ||
            (version.dwMajorVersion == 10 && version.dwBuildNumber >= 22000));
  }();
  return later;
}

// Asks the desktop window manager to round the window's corners itself,
// smoothly and with its shadow; false where it cannot (before Windows 11,
// where the attribute is unknown or only pretended, as under Wine). dwmapi
// is looked up, not linked: old systems may lack it.
bool AskSystemForRoundCorners(HWND window) {
  if (!IsWindows11OrLater()) return false;
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const SetAttribute set = [] {
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return dwm == nullptr ? SetAttribute{}
                          : reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(
                                GetProcAddress(dwm, "DwmSetWindowAttribute")));
  }();
  const DWORD preference = kRoundCorners;
  return set != nullptr &&
         SUCCEEDED(set(window, kCornerPreferenceAttribute, &preference, sizeof preference));
}

Point PointOf(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

std::string LastErrorText(const char* what) {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = std::string(what) + " failed";
  if (code == 0) return reason;  // the system gave no reason
  reason += " (error " + std::to_string(code) + ")";
  if (length > 0 && text != nullptr) {
    std::wstring message(text, length);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
      message.pop_back();
    }
    reason += ": " + Utf8FromWide(message);
  }
  if (text != nullptr) LocalFree(text);
  return reason;
}

// The system's shared pointer shapes (the narrow names of the headers are
// resource numbers, which the wide function takes as well).
HCURSOR SystemCursor(CursorShape shape) {
  const auto* name =
      reinterpret_cast<const wchar_t*>(shape == CursorShape::kHand ? IDC_HAND : IDC_ARROW);
  return LoadCursorW(nullptr, name);
}

class Win32MessageTarget final : public MessageTarget {
 public:
  explicit Win32MessageTarget(HWND window) : window_(window) {}

  bool Post(Message message) override {
    if (message.id < kFirstWorkerMessage || message.id > kLastWorkerMessage) return false;
    // The lock keeps Close from draining the queue between the check and the
    // post, so no record can be left behind in it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    if (!PostMessageW(window_, message.id, static_cast<WPARAM>(message.wParam),
                      reinterpret_cast<LPARAM>(message.record.get()))) {
      return false;  // the record dies here, with the sender
    }
    message.record.release();  // the window's queue owns it now
    return true;
  }

  // Refuses every later post and destroys what is still queued. On the
  // window's thread: only that thread sees its queue.
  void Close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return;
      closed_ = true;
    }
    MSG queued;
    while (PeekMessageW(&queued, window_, kFirstWorkerMessage, kLastWorkerMessage, PM_REMOVE)) {
      delete reinterpret_cast<MessageRecord*>(queued.lParam);
    }
  }

 private:
  const HWND window_;
  std::mutex mutex_;
  bool closed_ = false;  // guarded by mutex_
};

// An icon made from a straight-alpha bitmap; null when the system refuses.
HICON IconFromBitmap(const Bitmap& bitmap) {
  if (bitmap.empty()) return nullptr;
  const Bitmap straight = bitmap.ConvertedTo(PixelFormat::kArgb);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = straight.width();
  header.bV5Height = -straight.height();  // top-down, as our rows are
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  std::memcpy(bits, straight.data(), static_cast<size_t>(straight.width()) * straight.height() * 4);
  // The alpha channel decides; the mask only has to exist.
  HBITMAP mask = CreateBitmap(straight.width(), straight.height(), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterWindowClass(std::string* reason) {
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // No CS_DBLCLKS: a quick second click is a click like the first.
    windowClass.lpfnWndProc = WindowProcedure;
    // The system's shadow under the borderless window.
    windowClass.style = CS_DROPSHADOW;
    windowClass.hInstance = instance;
    // The program's own icon until the window is given the theme's one;
    // the system's default where the program carries none (tests).
    windowClass.hIcon = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
        GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
    windowClass.lpszClassName = kWindowClass;
    // No class cursor and no background brush: WM_SETCURSOR picks the
    // pointer, and every pixel comes from the frame.
    return RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) *reason = "the window class could not be registered";
  return registered;
}

// The area the window is centred in: the owner's rectangle, else the work
// area of the primary display.
Rect PlacementArea(const WindowOptions& options) {
  if (options.owner != nullptr) return options.owner->ScreenBounds();
  RECT work;
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    return {work.left, work.top, work.right, work.bottom};
  }
  return {0, 0, options.width, options.height};
}

// The monitor's scale where the window fits its work area at it.
float ScaleOnMonitor(HMONITOR monitor, int width, int height) {
  const Rect work = MonitorWorkArea(monitor);
  if (work.empty()) return 1;
  return FittingScale(MonitorScale(monitor), width, height, work.width(), work.height());
}

class Win32Window final : public Window {
 public:
  Win32Window(WindowHandler& handler, const WindowOptions& options)
      : handler_(handler),
        owner_(options.owner),
        width_(options.width),
        height_(options.height),
        cornerEllipse_(options.cornerEllipse),
        frame_(options.width, options.height, PixelFormat::kPremultipliedArgb) {}

  ~Win32Window() override {
    if (window_ == nullptr) return;
    target_->Close();
    // Messages of the destruction itself no longer reach the handler.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (icon_ != nullptr) DestroyIcon(icon_);
  }

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the system's window: on the desktop, or with `offscreen` a
  // message-only window that is never shown but has timers and a queue.
  bool Create(const WindowOptions& options, bool offscreen, std::string* reason) {
    if (!RegisterWindowClass(reason)) return false;
    const HWND owner = static_cast<HWND>(NativeWindowHandle(options.owner));
    const Rect area = PlacementArea(options);
    if (!offscreen) {
      // Drawn at the scale of the monitor it opens on; a dialog at its
      // owner's, so the two match.
      const POINT centre{area.left + area.width() / 2, area.top + area.height() / 2};
      scale_ =
          options.owner != nullptr
              ? options.owner->scale()
              : ScaleOnMonitor(MonitorFromPoint(centre, MONITOR_DEFAULTTOPRIMARY), width_, height_);
      frame_ = Bitmap(ScaledLength(width_, scale_), ScaledLength(height_, scale_),
                      PixelFormat::kPremultipliedArgb);
    }
    const Point position{area.left + (area.width() - frame_.width()) / 2,
                         area.top + (area.height() - frame_.height()) / 2};
    // A pop-up has no frame or caption; the system menu and minimise box
    // let the taskbar minimise and restore it.
    const DWORD style = offscreen ? 0 : WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    const DWORD extendedStyle = offscreen || owner != nullptr ? 0 : WS_EX_APPWINDOW;
    HWND window =
        CreateWindowExW(extendedStyle, kWindowClass, WideFromUtf8(options.caption).c_str(), style,
                        position.x, position.y, frame_.width(), frame_.height(),
                        offscreen ? HWND_MESSAGE : owner, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
      *reason = LastErrorText("CreateWindowExW");
      window_ = nullptr;  // the creation may have got as far as attaching it
      return false;
    }
    window_ = window;
    offscreen_ = offscreen;
    target_ = std::make_shared<Win32MessageTarget>(window_);
    // Windows 11 rounds the corners itself; elsewhere a layered window
    // smooths them with the frame's own alpha.
    if (!offscreen && cornerEllipse_ > 0) systemRoundsCorners_ = AskSystemForRoundCorners(window_);
    if (!offscreen && cornerEllipse_ > 0 && !systemRoundsCorners_) {
      SetWindowLongPtrW(window_, GWL_EXSTYLE,
                        GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
      layered_ = true;
    }
    if (!offscreen) ShapeWindow();
    if (!options.icon.empty()) SetIcon(options.icon);
    return true;
  }

  HWND handle() const { return window_; }

  int width() const override { return width_; }
  int height() const override { return height_; }
  float scale() const override { return scale_; }

  Rect ScreenBounds() const override {
    RECT bounds;
    if (!GetWindowRect(window_, &bounds)) return {0, 0, width(), height()};
    return {bounds.left, bounds.top, bounds.right, bounds.bottom};
  }

  void MoveTo(Point topLeft) override {
    SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void SetCaption(const std::string& caption) override {
    SetWindowTextW(window_, WideFromUtf8(caption).c_str());
  }

  void SetIcon(const Bitmap& icon) override {
    HICON made = IconFromBitmap(icon);
    if (made == nullptr) return;
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = made;
  }

  void Invalidate(const Rect& area) override {
    const Rect clipped = dirty_.Add(area, {0, 0, width(), height()});
    if (clipped.empty()) return;
    if (offscreen_ || layered_) {
      if (!offscreenPaintAsked_)
        offscreenPaintAsked_ = PostMessageW(window_, kPaintOffscreen, 0, 0) != 0;
      return;
    }
    const Rect pixels = FramePixels(clipped);
    const RECT rect{pixels.left, pixels.top, pixels.right, pixels.bottom};
    InvalidateRect(window_, &rect, FALSE);
  }

  void StartTimer(int id, std::uint32_t periodMs) override {
    // The same id replaces the running timer with the new period.
    SetTimer(window_, static_cast<UINT_PTR>(id), std::max<std::uint32_t>(periodMs, 1), nullptr);
  }

  void StopTimer(int id) override { KillTimer(window_, static_cast<UINT_PTR>(id)); }

  void Minimize() override { ShowWindow(window_, SW_MINIMIZE); }
  bool IsMinimized() const override { return IsIconic(window_) != 0; }

  void CaptureMouse() override { SetCapture(window_); }
  void ReleaseMouse() override {
    if (GetCapture() == window_) ReleaseCapture();
  }

  void TrackMouseLeave() override {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window_;
    if (TrackMouseEvent(&track)) trackingLeave_ = true;
  }

  Point PointerPosition() const override {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(window_, &point);
    return Layout({point.x, point.y});
  }

  int RunModal() override {
    ended_ = false;
    const HWND owner = static_cast<HWND>(NativeWindowHandle(owner_));
    const bool ownerWasEnabled = owner != nullptr && IsWindow(owner) && !EnableWindow(owner, FALSE);
    if (!offscreen_) {
      ShowWindow(window_, SW_SHOW);
      SetForegroundWindow(window_);
    }
    InvalidateAll();
    MSG message;
    while (!ended_) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // A quit request belongs to whoever runs the outermost loop.
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // The owner takes input again before this window goes, so the system
    // hands the activation back to it.
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    ReleaseMouse();
    ShowWindow(window_, SW_HIDE);
    target_->Close();
    return result_;
  }

  void EndModal(int result) override {
    result_ = result;
    ended_ = true;
    // The loop may be waiting for a message: this one wakes it.
    PostMessageW(window_, WM_NULL, 0, 0);
  }

  std::shared_ptr<MessageTarget> messageTarget() override { return target_; }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BringToFrontMessage() && message != 0) {
      BringToFront();
      return 0;
    }
    if (message >= kFirstWorkerMessage && message <= kLastWorkerMessage) {
      Message delivered;
      delivered.id = message;
      delivered.wParam = static_cast<std::uintptr_t>(wParam);
      delivered.record.reset(reinterpret_cast<MessageRecord*>(lParam));
      handler_.OnMessage(std::move(delivered));
      return 0;
    }
    switch (message) {
      case WM_PAINT:
        Paint();
        return 0;
      case kPaintOffscreen: {
        offscreenPaintAsked_ = false;
        if (layered_ && moving_) return 0;  // shown when the move ends
        const std::vector<Rect> painted = PaintPending();
        if (layered_) ShowLayered(painted);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // every pixel comes from the frame
      case WM_ENTERSIZEMOVE:
        // Under Wine each update of a layered window puts it back where the
        // program last knew it, undoing the window manager's move: the
        // frame waits until the move has ended.
        moving_ = true;
        return 0;
      case WM_EXITSIZEMOVE:
        moving_ = false;
        if (layered_ && !offscreenPaintAsked_)
          offscreenPaintAsked_ = PostMessageW(window_, kPaintOffscreen, 0, 0) != 0;
        return 0;
      case WM_DPICHANGED:
        MoveToScale(*reinterpret_cast<const RECT*>(lParam));
        return 0;
      case WM_TIMER:
        handler_.OnTimer(static_cast<int>(wParam));
        return 0;
      case WM_LBUTTONDOWN: {
        const Point pixel = PointOf(lParam);
        const Point point = Layout(pixel);
        if (handler_.IsDragArea(point)) {
          // The system's own move, as if the caption had been grabbed.
          ReleaseMouse();
          POINT screen{pixel.x, pixel.y};
          ClientToScreen(window_, &screen);
          SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
          return 0;
        }
        handler_.OnButtonDown(MouseButton::kLeft, point);
        return 0;
      }
      case WM_RBUTTONDOWN:
        handler_.OnButtonDown(MouseButton::kRight, Layout(PointOf(lParam)));
        return 0;
      case WM_MBUTTONDOWN:
        handler_.OnButtonDown(MouseButton::kMiddle, Layout(PointOf(lParam)));
        return 0;
      case WM_LBUTTONUP:
        handler_.OnButtonUp(MouseButton::kLeft, Layout(PointOf(lParam)));
        return 0;
      case WM_RBUTTONUP:
        handler_.OnButtonUp(MouseButton::kRight, Layout(PointOf(lParam)));
        return 0;
      case WM_MBUTTONUP:
        handler_.OnButtonUp(MouseButton::kMiddle, Layout(PointOf(lParam)));
        return 0;
      case WM_MOUSEMOVE:
        handler_.OnMouseMove(Layout(PointOf(lParam)));
        return 0;
      case WM_MOUSELEAVE:
        if (trackingLeave_) {
          trackingLeave_ = false;
          handler_.OnMouseLeave();
        }
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT) break;
        SetCursor(SystemCursor(handler_.CursorAt(PointerPosition())));
        return TRUE;
      case WM_MOUSEWHEEL: {
        // High-resolution wheels send parts of a notch; they add up.
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        if (notches == 0) return 0;
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window_, &point);
        handler_.OnWheel(Layout({point.x, point.y}), notches);
        return 0;
      }
      case WM_KEYDOWN:
        if ((lParam & (1 << 30)) != 0) return 0;  // auto-repeat
        if (Key key; KeyOfVirtualKey(wParam, GetKeyState(VK_SHIFT) < 0, &key)) {
          handler_.OnKey(key);
        }
        return 0;
      case WM_CLOSE:
        // The handler decides; the window stays until its run ends.
        if (IsWindowEnabled(window_)) handler_.OnCloseRequest();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void Attach(HWND window) { window_ = window; }

 private:
  void BringToFront() {
    if (offscreen_) return;
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    // While a modal dialog runs over this window, the dialog comes first.
    HWND front = window_;
    if (!IsWindowEnabled(window_)) {
      HWND popup = GetWindow(window_, GW_ENABLEDPOPUP);
      if (popup != nullptr) front = popup;
    }
    SetForegroundWindow(front);
  }

  // A client point in physical pixels as a layout point.
  Point Layout(Point pixel) const {
    return {static_cast<int>(std::floor(pixel.x / scale_)),
            static_cast<int>(std::floor(pixel.y / scale_))};
  }

  // The frame's pixels under a layout area, rounded out.
  Rect FramePixels(const Rect& area) const {
    return Intersection(ScaledRect(area, scale_), {0, 0, frame_.width(), frame_.height()});
  }

  // The rounded shape at the current size. The system owns the region once
  // it is set; a refused one leaves the plain rectangle.
  void ShapeWindow() {
    if (cornerEllipse_ <= 0 || systemRoundsCorners_ || layered_) return;
    const int ellipse = ScaledLength(cornerEllipse_, scale_);
    HRGN region =
        CreateRoundRectRgn(0, 0, frame_.width() + 1, frame_.height() + 1, ellipse, ellipse);
    if (region != nullptr && SetWindowRgn(window_, region, TRUE) == 0) DeleteObject(region);
  }

  // The window went to a monitor of another scale: the system suggests
  // where it goes; it is drawn at the new monitor's scale, as far as it fits.
  void MoveToScale(const RECT& suggested) {
    const float scale =
        ScaleOnMonitor(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), width_, height_);
    if (scale != scale_) {
      scale_ = scale;
      frame_ = Bitmap(ScaledLength(width_, scale_), ScaledLength(height_, scale_),
                      PixelFormat::kPremultipliedArgb);
      dirty_.Clear();
      handler_.OnScaleChanged(scale_);
    }
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, frame_.width(), frame_.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShapeWindow();
    InvalidateAll();
  }

  // Paints the areas asked for into the frame; returns them.
  std::vector<Rect> PaintPending() {
    std::vector<Rect> areas = dirty_.Take();
    for (const Rect& area : areas) handler_.OnPaint(frame_, area);
    return areas;
  }

  // Hands the painted areas to the layered window. Where the system refuses
  // a layered window, it becomes a plain one with the rounded region.
  void ShowLayered(const std::vector<Rect>& areas) {
    std::vector<Rect> pixels;
    for (const Rect& area : areas) pixels.push_back(FramePixels(area));
    if (surface_.Show(window_, frame_, pixels, ScaledLength(cornerEllipse_, scale_))) return;
    layered_ = false;
    SetWindowLongPtrW(
        window_, GWL_EXSTYLE,
        GetWindowLongPtrW(window_, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    ShapeWindow();
    InvalidateRect(window_, nullptr, FALSE);
  }

  // Paints the areas asked for into the frame, then copies what the system
  // asks to be shown from the frame in one operation.
  void Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    PaintPending();
    const Rect shown = Intersection(
        {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom},
        {0, 0, frame_.width(), frame_.height()});
    if (dc != nullptr && !shown.empty()) {
      // The rows of the shown area only, as a top-down picture of the
      // frame's width: premultiplied 0xAARRGGBB words are what a 32-bit
      // DIB holds, and the frame is opaque.
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = frame_.width();
      info.bmiHeader.biHeight = -shown.height();
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, shown.left, shown.top, static_cast<DWORD>(shown.width()),
                        static_cast<DWORD>(shown.height()), shown.left, 0, 0,
                        static_cast<UINT>(shown.height()), frame_.row(shown.top), &info,
                        DIB_RGB_COLORS);
    }
    EndPaint(window_, &paint);
  }

  WindowHandler& handler_;
  Window* owner_;
  const int width_;   // layout pixels
  const int height_;  // layout pixels
  const int cornerEllipse_;
  float scale_ = 1;
  HWND window_ = nullptr;
  Bitmap frame_;  // physical pixels: the layout size times the scale
  DirtyAreas dirty_;
  std::shared_ptr<Win32MessageTarget> target_;
  HICON icon_ = nullptr;
  bool offscreen_ = false;  // message-only: never shown
  bool moving_ = false;     // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
  bool offscreenPaintAsked_ = false;
  bool layered_ = false;  // shown through surface_, never painted on WM_PAINT
  LayeredSurface surface_;
  bool systemRoundsCorners_ = false;  // Windows 11: no region, the system's corners
  bool trackingLeave_ = false;
  bool ended_ = false;
  int result_ = kDialogResultCancel;
  int wheelRest_ = 0;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    if (self != nullptr) {
      self->Attach(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    // A worker message for a window that is gone: its record dies here.
    if (message >= kFirstWorkerMessage && message <= kLastWorkerMessage) {
      delete reinterpret_cast<MessageRecord*>(lParam);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

std::unique_ptr<Window> Open(WindowHandler& handler, const WindowOptions& options, bool offscreen,
                             std::string* reason) {
  if (!Bitmap::IsValidSize(options.width, options.height)) {
    *reason = "invalid window size";
    return nullptr;
  }
  auto window = std::make_unique<Win32Window>(handler, options);
  if (!window->Create(options, offscreen, reason)) return nullptr;
  return window;
}

}  // namespace

unsigned BringToFrontMessage() {
  static const UINT message = RegisterWindowMessageW(L"MirenLauncher.BringToFront");
  return message;
}

void* NativeWindowHandle(const Window* window) {
  const auto* win32 = dynamic_cast<const Win32Window*>(window);
  return win32 != nullptr ? win32->handle() : nullptr;
}

std::unique_ptr<Window> OpenWindow(WindowHandler& handler, const WindowOptions& options,
                                   std::string* error) {
  std::string reason;
  std::unique_ptr<Window> window = Open(handler, options, /*offscreen=*/false, &reason);
  if (!window && error != nullptr) *error = reason.empty() ? "unknown error" : reason;
  return window;
}

std::unique_ptr<Window> OpenWindowOrOffscreen(WindowHandler& handler, const WindowOptions& options,
                                              std::string* error) {
  std::string reason;
  std::unique_ptr<Window> window = Open(handler, options, /*offscreen=*/false, &reason);
  if (window || !Bitmap::IsValidSize(options.width, options.height)) {
    if (!window && error != nullptr) *error = reason;
    return window;
  }
  // No desktop to show it on: a message-only window keeps the timers and
  // the worker messages, and paints only into pictures.
  std::string offscreenReason;
  window = Open(handler, options, /*offscreen=*/true, &offscreenReason);
  if (!window && error != nullptr) *error = reason + "; off-screen: " + offscreenReason;
  return window;
}

}  // namespace miren::platform

#include <windows.h>

#include "platform/win32/monitor_scale.h"

namespace miren::platform {
namespace {

// shcore's GetDpiForMonitor, which Windows 7 and 8 lack: looked up, not linked.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

GetDpiForMonitorFunction FindGetDpiForMonitor() {
  static const GetDpiForMonitorFunction function = [] {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shcore == nullptr) return GetDpiForMonitorFunction{};
    return reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  return function;
}

}  // namespace

float MonitorScale(void* monitor) {
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (GetDpiForMonitorFunction getDpi = FindGetDpiForMonitor();
      getDpi != nullptr && monitor != nullptr &&
      SUCCEEDED(getDpi(static_cast<HMONITOR>(monitor), kEffectiveDpi, &dpiX, &dpiY)) && dpiX > 0) {
    return static_cast<float>(dpiX) / 96.0f;
  }
  HDC screen = GetDC(nullptr);
  const int systemDpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return systemDpi > 0 ? static_cast<float>(systemDpi) / 96.0f : 1.0f;
}

Rect MonitorWorkArea(void* monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(static_cast<HMONITOR>(monitor), &info)) return {};
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

}  // namespace miren::platform

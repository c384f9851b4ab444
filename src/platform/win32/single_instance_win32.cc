// The folder's claim is a named mutex of the session, named after the
// folder; the system closes it with its holder. The holder's window carries
// a property of the same name, by which a later start finds it and asks it,
// with a registered message, to come to the front.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/instance_key.h"
#include "platform/single_instance.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

// Paths on Windows differ only in case when they name the same folder.
std::wstring ClaimName(const std::string& folder) {
  std::wstring wide = WideFromUtf8(folder);
  if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return L"MirenLauncher." + WideFromUtf8(InstanceKey(Utf8FromWide(wide)));
}

class MutexClaim final : public InstanceClaim {
 public:
  MutexClaim(HANDLE mutex, std::wstring name) : mutex_(mutex), name_(std::move(name)) {}
  ~MutexClaim() override {
    Unmark();
    CloseHandle(mutex_);
  }

  void ServeWindow(Window& window) override {
    Unmark();
    window_ = static_cast<HWND>(NativeWindowHandle(&window));
    if (window_ != nullptr && !SetPropW(window_, name_.c_str(), reinterpret_cast<HANDLE>(1))) {
      window_ = nullptr;
    }
  }

 private:
  void Unmark() {
    if (window_ != nullptr && IsWindow(window_)) RemovePropW(window_, name_.c_str());
    window_ = nullptr;
  }

  HANDLE mutex_;
  std::wstring name_;
  HWND window_ = nullptr;
};

struct Search {
  const wchar_t* property;
  HWND found = nullptr;
};

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (GetPropW(window, search->property) == nullptr) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

ClaimOutcome ClaimGameFolder(const std::string& folder, std::unique_ptr<InstanceClaim>* claim) {
  const std::wstring name = ClaimName(folder);
  // "Local\" keeps the claim to this session: another user's launcher in a
  // shared folder is not ours to raise.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (mutex == nullptr) return ClaimOutcome::kUnavailable;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return ClaimOutcome::kHeldElsewhere;
  }
  *claim = std::make_unique<MutexClaim>(mutex, name);
  return ClaimOutcome::kClaimed;
}

bool AskHolderToShowItsWindow(const std::string& folder) {
  const std::wstring name = ClaimName(folder);
  Search search{name.c_str()};
  EnumWindows(FindMarkedWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  // The system lets the process the user just started hand the foreground
  // on; the holder may take it only with this permission.
  DWORD holder = 0;
  GetWindowThreadProcessId(search.found, &holder);
  if (holder != 0) AllowSetForegroundWindow(holder);
  return PostMessageW(search.found, BringToFrontMessage(), 0, 0) != 0;
}

}  // namespace miren::platform

#include <windows.h>

#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {

const char kNativeSeparator = '\\';
const bool kWindowsFileNames = true;

std::string ExecutablePath() {
  // The path can be longer than MAX_PATH: grow until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::wstring_view path(buffer.data(), length);
      // The long-path prefix is ours to add, never part of a game folder.
      if (path.substr(0, 4) == L"\\\\?\\") path.remove_prefix(4);
      return Utf8FromWide(path);
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsRunningExecutable(const std::string& path) {
  // The same file under any name: a hard link counts, a symbolic link does
  // not (replacing the link leaves the running file alone).
  FileIdentity self;
  if (!GetFileIdentity(ExecutablePath(), &self)) return false;
  OwnedHandle entry(CreateFileW(
      WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!entry.valid() || !GetFileInformationByHandle(entry.get(), &info)) return false;
  return self.device == info.dwVolumeSerialNumber &&
         self.file ==
             ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

std::string GetCurrentFolder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring folder(needed, L'\0');
  const DWORD written = GetCurrentDirectoryW(needed, folder.data());
  if (written == 0 || written >= needed) return {};
  folder.resize(written);
  return Utf8FromWide(folder);
}

bool SetCurrentFolder(const std::string& folder) {
  return SetCurrentDirectoryW(WidePath(folder).c_str()) != 0;
}

std::string ToNativeSeparators(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '/') c = kNativeSeparator;
  }
  return native;
}

std::string NativePath(std::string_view gameFolder, std::string_view relativePath) {
  // Relative game paths already use the native separator here.
  std::string native;
  native.reserve(gameFolder.size() + relativePath.size());
  native.append(gameFolder);
  native.append(relativePath);
  return native;
}

}  // namespace miren::platform

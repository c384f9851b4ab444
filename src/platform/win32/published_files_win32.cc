#include <windows.h>
#undef CreateHardLink

#include "platform/published_files.h"
#include "platform/win32/wide.h"

namespace miren::platform {

// Windows grants web servers their reading through the folder's inherited
// access lists, not through per-file modes.
bool IsReadableByEveryone(const std::string& path, bool) {
  return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeReadableByEveryone(const std::string& path, bool isFolder) {
  return IsReadableByEveryone(path, isFolder);
}

bool CreateHardLink(const std::string& existing, const std::string& link) {
  return CreateHardLinkW(WidePath(link).c_str(), WidePath(existing).c_str(), nullptr) != 0;
}

bool FreeDiskBytes(const std::string& folder, std::uint64_t* bytes) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(WidePath(folder).c_str(), &available, nullptr, nullptr)) return false;
  *bytes = available.QuadPart;
  return true;
}

std::string AbsoluteFolderPath(const std::string& folder) {
  const std::wstring wide = WidePath(folder);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return {};
  full.resize(written);
  std::string path = Utf8FromWide(full);
  if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (GetFileAttributesW(WidePath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return path;
}

}  // namespace miren::platform

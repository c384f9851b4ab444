#include <windows.h>

#include "platform/temp_folder.h"
#include "platform/win32/wide.h"

namespace miren::platform {

std::string MakeTempFolder(const std::string& namePrefix) {
  wchar_t root[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, root);
  if (length == 0 || length > MAX_PATH) return {};
  // A name nobody else has taken: the process, the tick and a counter.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = std::wstring(root, length) + WideFromUtf8(namePrefix) +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Utf8FromWide(folder) + "\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace miren::platform

#include <windows.h>
// shlobj.h needs windows.h first.
#include <shlobj.h>

#include "platform/user_folders.h"
#include "platform/win32/wide.h"

namespace miren::platform {

bool GetDocumentsFolder(std::string* folder) {
  folder->clear();
  wchar_t path[MAX_PATH];
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE)) return false;
  *folder = Utf8FromWide(path);
  while (folder->size() > 3 && folder->back() == '\\') folder->pop_back();
  return !folder->empty();
}

}  // namespace miren::platform

#include <windows.h>

#include "platform/win32/wide.h"
#include "tests/support/held_file.h"

namespace miren::testing {

HeldFile::HeldFile(const std::string& path, bool allowRename) {
  HANDLE file = CreateFileW(platform::WidePath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | (allowRename ? FILE_SHARE_DELETE : 0), nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(file);
}

HeldFile::~HeldFile() {
  if (held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace miren::testing

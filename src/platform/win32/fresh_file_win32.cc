#include <windows.h>

#include "platform/fresh_file.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/write_all.h"

namespace miren::platform {
namespace {

class Win32FreshFile final : public FreshFile {
 public:
  explicit Win32FreshFile(OwnedHandle file) : file_(std::move(file)) {}

  bool Write(const char* data, std::size_t size) override {
    return WriteAll(file_.get(), std::string_view(data, size));
  }

  bool Close() override { return file_.valid() && CloseHandle(file_.release()) != 0; }

 private:
  OwnedHandle file_;
};

}  // namespace

std::unique_ptr<FreshFile> CreateFreshFile(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !link) return nullptr;
    // DeleteFileW removes a link itself, never its target; a link to a
    // folder goes with RemoveDirectoryW, which also leaves the folder alone.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const bool removed = folder ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    if (!removed) return nullptr;
  }
  // CREATE_NEW fails on any name that exists again, a link planted since
  // included, so nothing is ever written through one.
  OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return nullptr;
  return std::make_unique<Win32FreshFile>(std::move(file));
}

}  // namespace miren::platform

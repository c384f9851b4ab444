#include <windows.h>

#include "platform/served_folder.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A component that Windows would read as more than one name: another
// separator, a drive or stream (':'), or a wildcard.
bool IsPlainName(const std::string& component) {
  return component.find_first_of("\\:*?\"<>|") == std::string::npos;
}

class Win32ServedFile final : public ServedFile {
 public:
  Win32ServedFile(OwnedHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, char* buffer, std::size_t length, std::size_t* got) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(length), &read, &at) || read == 0) {
      return false;
    }
    *got = read;
    return true;
  }

 private:
  OwnedHandle file_;
  std::uint64_t size_;
};

class Win32ServedFolder final : public ServedFolder {
 public:
  explicit Win32ServedFolder(std::string root) : root_(std::move(root)) {}

  // Every component on the way is checked not to be a link (a reparse
  // point), so the answer is a regular file that really lies inside.
  std::unique_ptr<ServedFile> Open(const std::vector<std::string>& components) const override {
    std::string path = root_;
    for (size_t i = 0; i < components.size(); ++i) {
      if (!IsPlainName(components[i])) return nullptr;
      path += '\\';
      path += components[i];
      const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES ||
          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return nullptr;
      }
      const bool last = i + 1 == components.size();
      if (((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == last) return nullptr;
    }
    // Opened as the reparse point itself, should one have appeared since.
    OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return nullptr;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return std::make_unique<Win32ServedFile>(std::move(file), size);
  }

 private:
  std::string root_;
};

}  // namespace

std::unique_ptr<ServedFolder> OpenServedFolder(const std::string& root) {
  std::string folder = root;
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return nullptr;
  }
  return std::make_unique<Win32ServedFolder>(folder);
}

}  // namespace miren::platform

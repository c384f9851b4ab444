#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/file_copy.h"
#include "platform/system_error.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

constexpr DWORD kCopyBlockBytes = 262144;

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(file, data, wanted, &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

// The new file, deleted again unless Finish succeeds.
class NewFile {
 public:
  explicit NewFile(const std::string& path)
      : path_(path),
        file_(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    created_ = file_.valid();
  }
  ~NewFile() {
    if (created_ && !kept_) {
      file_.reset();
      DeleteFileW(WidePath(path_).c_str());
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool opened() const { return created_; }
  bool Write(const char* data, std::size_t size) { return WriteAll(file_.get(), data, size); }
  // `readOnly` is applied once the bytes are on the disk.
  bool Finish(bool readOnly, std::string* error) {
    if (!FlushFileBuffers(file_.get()) || !CloseHandle(file_.release())) return Fail(error);
    if (readOnly && !SetFileAttributesW(WidePath(path_).c_str(), FILE_ATTRIBUTE_READONLY)) {
      return Fail(error);
    }
    kept_ = true;
    return true;
  }
  bool Fail(std::string* error) const {
    *error = "cannot write " + path_ + ": " + LastSystemErrorText();
    return false;
  }

 private:
  std::string path_;
  OwnedHandle file_;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

bool CopyToNewFile(const std::string& from, const std::string& to, const CopyBlock& onBlock,
                   std::string* error) {
  auto cannotRead = [&] {
    *error = "cannot read " + from + ": " + LastSystemErrorText();
    return false;
  };
  OwnedHandle source(CreateFileW(WidePath(from).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source.valid()) return cannotRead();
  BY_HANDLE_FILE_INFORMATION info;
  // A pipe or device in place of the file would block or never end.
  if (GetFileType(source.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(source.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *error = "cannot read " + from + ": not a regular file";
    return false;
  }
  NewFile copy(to);
  if (!copy.opened()) return copy.Fail(error);
  std::vector<char> block(kCopyBlockBytes);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source.get(), block.data(), kCopyBlockBytes, &got, nullptr)) return cannotRead();
    if (got == 0) break;
    if (!copy.Write(block.data(), got)) return copy.Fail(error);
    if (onBlock) onBlock(std::string_view(block.data(), got));
  }
  return copy.Finish((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0, error);
}

bool WriteNewFile(const std::string& to, std::string_view contents, std::string* error) {
  NewFile file(to);
  if (!file.opened()) return file.Fail(error);
  if (!file.Write(contents.data(), contents.size())) return file.Fail(error);
  return file.Finish(false, error);
}

}  // namespace miren::platform

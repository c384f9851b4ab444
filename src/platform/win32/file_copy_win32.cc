#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/file_copy_parts.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/write_all.h"

namespace miren::platform {
namespace {

class Win32NewFile : public NewFile {
 public:
  // `readOnly` is applied once the bytes are on the disk.
  Win32NewFile(const std::string& path, OwnedHandle file, bool readOnly)
      : path_(path), file_(std::move(file)), readOnly_(readOnly) {}
  ~Win32NewFile() override {
    if (!kept_) {
      file_.reset();
      DeleteFileW(WidePath(path_).c_str());
    }
  }
  Win32NewFile(const Win32NewFile&) = delete;
  Win32NewFile& operator=(const Win32NewFile&) = delete;

  bool Write(const char* data, std::size_t size) override {
    return WriteAll(file_.get(), std::string_view(data, size));
  }
  bool Keep() override {
    if (!FlushFileBuffers(file_.get()) || !CloseHandle(file_.release())) return false;
    if (readOnly_ && !SetFileAttributesW(WidePath(path_).c_str(), FILE_ATTRIBUTE_READONLY)) {
      return false;
    }
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  OwnedHandle file_;
  bool readOnly_;
  bool kept_ = false;
};

// CREATE_NEW never overwrites a file.
std::unique_ptr<NewFile> Create(const std::string& to, bool readOnly) {
  OwnedHandle file(CreateFileW(WidePath(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return nullptr;
  return std::make_unique<Win32NewFile>(to, std::move(file), readOnly);
}

class Win32CopySource : public CopySource {
 public:
  Win32CopySource(OwnedHandle file, bool readOnly) : file_(std::move(file)), readOnly_(readOnly) {}

  bool Read(char* buffer, std::size_t size, std::size_t* got) override {
    DWORD count = 0;
    if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)),
                  &count, nullptr)) {
      return false;
    }
    *got = count;
    return true;
  }
  std::unique_ptr<NewFile> CreateCopy(const std::string& to) const override {
    return Create(to, readOnly_);
  }

 private:
  OwnedHandle file_;
  bool readOnly_;
};

}  // namespace

std::unique_ptr<CopySource> OpenCopySource(const std::string& from, CopySourceProblem* problem) {
  *problem = CopySourceProblem::kSystemError;
  OwnedHandle source(CreateFileW(WidePath(from).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source.valid()) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  // A pipe or device in place of the file would block or never end.
  if (GetFileType(source.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(source.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *problem = CopySourceProblem::kNotRegular;
    return nullptr;
  }
  *problem = CopySourceProblem::kNone;
  return std::make_unique<Win32CopySource>(std::move(source),
                                           (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
}

std::unique_ptr<NewFile> CreateNewFile(const std::string& to) { return Create(to, false); }

}  // namespace miren::platform

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/file_stream.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

bool FileStream::Open(const std::string& path, Mode mode) {
  Close();
  failed_ = false;
  const bool reading = mode == Mode::kRead;
  const bool appending = mode == Mode::kAppend;
  const bool updating = mode == Mode::kUpdate;
  DWORD access = reading ? GENERIC_READ : appending ? FILE_APPEND_DATA : GENERIC_WRITE;
  if (updating) access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = reading ? OPEN_EXISTING : appending ? OPEN_ALWAYS : CREATE_ALWAYS;
  if (updating) disposition = OPEN_EXISTING;
  // A reparse point at the name is opened itself, and then refused below.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                      (appending || updating ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE file = CreateFileW(WidePath(path).c_str(), access,
                            reading ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr,
                            disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if ((reading || appending || updating) && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  const DWORD refused = FILE_ATTRIBUTE_REPARSE_POINT | (updating ? FILE_ATTRIBUTE_DIRECTORY : 0);
  if ((appending || updating) &&
      (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & refused) != 0)) {
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

std::size_t FileStream::Read(void* out, std::size_t count) {
  if (!isOpen()) return 0;
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    if (!ReadFile(AsHandle(handle_), static_cast<char*>(out) + done, wanted, &got, nullptr)) {
      failed_ = true;
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool FileStream::Write(const void* data, std::size_t count) {
  if (!isOpen()) return false;
  std::size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    if (!WriteFile(AsHandle(handle_), static_cast<const char*>(data) + done, wanted, &put,
                   nullptr) ||
        put == 0) {
      failed_ = true;
      return false;
    }
    done += put;
  }
  return true;
}

bool FileStream::Seek(std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return isOpen() && SetFilePointerEx(AsHandle(handle_), distance, nullptr, FILE_BEGIN);
}

bool FileStream::Truncate(std::uint64_t size) {
  LARGE_INTEGER now;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (!isOpen() || !SetFilePointerEx(AsHandle(handle_), zero, &now, FILE_CURRENT)) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  const bool cut = SetFilePointerEx(AsHandle(handle_), at, nullptr, FILE_BEGIN) &&
                   SetEndOfFile(AsHandle(handle_));
  return SetFilePointerEx(AsHandle(handle_), now, nullptr, FILE_BEGIN) && cut;
}

bool FileStream::Size(std::uint64_t* size) const {
  LARGE_INTEGER length;
  if (!isOpen() || !GetFileSizeEx(AsHandle(handle_), &length)) return false;
  *size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

bool FileStream::Close() {
  if (!isOpen()) return !failed_;
  const bool closed = CloseHandle(AsHandle(std::exchange(handle_, kClosed))) != 0;
  return closed && !failed_;
}

}  // namespace miren::platform

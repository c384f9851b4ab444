#include <windows.h>
// Names of ours that the system's headers turn into macros.
#undef DeleteFile
#undef GetFileAttributes

#include <algorithm>
#include <atomic>
#include <limits>

#include "platform/files.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/write_all.h"

namespace miren::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::uint64_t Combine(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

void FillAttributes(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite,
                    FileAttributes* result) {
  result->isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  result->isReparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  result->readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  result->isSpecial = (attributes & FILE_ATTRIBUTE_DEVICE) != 0;
  result->size = result->isFolder ? 0 : Combine(sizeHigh, sizeLow);
  result->lastWriteTime = Combine(lastWrite.dwHighDateTime, lastWrite.dwLowDateTime);
}

// Opens an existing file for reading; null unless it is a regular file on a disk.
OwnedHandle OpenForReading(const std::string& path) {
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return {};
  return file;
}

// The file a link points to, as a path; the path itself when it is no link.
std::wstring FinalPath(const std::wstring& path) {
  OwnedHandle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  const DWORD needed = GetFinalPathNameByHandleW(file.get(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return path;
  std::wstring final(needed, L'\0');
  const DWORD written =
      GetFinalPathNameByHandleW(file.get(), final.data(), needed, FILE_NAME_NORMALIZED);
  if (written == 0 || written >= needed) return path;
  final.resize(written);
  return final;
}

enum class Durability { kOnDisk, kRenamed };

// Writes `contents` into a new temporary file beside `target` and renames it
// over `target`; the temporary goes again when any step fails.
bool ReplaceThroughTemporary(const std::wstring& target, const FilePieces& next,
                             Durability durability) {
  static std::atomic<unsigned> sequence{0};
  const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(sequence.fetch_add(1)) + L".tmp";
  OwnedHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  bool ok = true;
  ok = ok && next([&file](std::string_view piece) { return WriteAll(file.get(), piece); });
  ok = ok && (durability == Durability::kRenamed || FlushFileBuffers(file.get()));
  ok = CloseHandle(file.release()) != 0 && ok;
  const DWORD flags =
      MOVEFILE_REPLACE_EXISTING | (durability == Durability::kOnDisk ? MOVEFILE_WRITE_THROUGH : 0);
  if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

// Contents already whole, as one piece.
FilePieces WholeContents(std::string_view contents) {
  return [contents](const PieceWriter& write) { return write(contents); };
}

}  // namespace

bool WriteAll(void* file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, wanted, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

bool GetFileAttributes(const std::string& path, FileAttributes* attributes) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  FillAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime,
                 attributes);
  return true;
}

bool GetFileIdentity(const std::string& path, FileIdentity* identity) {
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->file = Combine(info.nFileIndexHigh, info.nFileIndexLow);
  return true;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::string pattern = path;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern.push_back('\\');
  pattern.push_back('*');
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty folder still has "." and "..": only a missing one ends here,
    // unless the system reports the empty case on its own.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.name = Utf8FromWide(name);
    FillAttributes(found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                   found.ftLastWriteTime, &entry.attributes);
    entries->push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

bool CreateFolder(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(const std::string& path) { return DeleteFileW(WidePath(path).c_str()) != 0; }

bool ClearReadOnly(const std::string& path) {
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

bool RemoveFolder(const std::string& path) { return RemoveDirectoryW(WidePath(path).c_str()) != 0; }

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows has no execute permission: a program runs by its name.
void KeepExecutePermission(const std::string&, const std::string&) {}

void AddExecutePermission(const std::string&) {}

bool ReadWholeFile(const std::string& path, std::string* contents) {
  return ReadFileHead(path, std::numeric_limits<std::uint64_t>::max(), contents, nullptr);
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !WriteAll(file.get(), contents)) return false;
  return CloseHandle(file.release()) != 0;
}

bool ReadFileHead(const std::string& path, std::uint64_t limit, std::string* contents,
                  std::uint64_t* fileSize) {
  contents->clear();
  if (fileSize) *fileSize = 0;
  OwnedHandle file = OpenForReading(path);
  LARGE_INTEGER size;
  if (!file.valid() || !GetFileSizeEx(file.get(), &size)) return false;
  if (fileSize) *fileSize = static_cast<std::uint64_t>(size.QuadPart);
  contents->reserve(static_cast<size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart), limit)));
  char buffer[65536];
  while (contents->size() < limit) {
    const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, limit - contents->size());
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr)) {
      contents->clear();
      return false;
    }
    if (got == 0) break;
    contents->append(buffer, got);
  }
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  // A symbolic link stays a link: the file it points to is replaced.
  std::wstring target = WidePath(path);
  DWORD attributes = GetFileAttributesW(target.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    target = FinalPath(target);
    attributes = GetFileAttributesW(target.c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
  }
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }

  if (!ReplaceThroughTemporary(target, WholeContents(contents), Durability::kOnDisk)) return false;
  // The new file takes the old one's attributes (hidden, archive and so on).
  if (exists) SetFileAttributesW(target.c_str(), attributes);
  return true;
}

bool ReadFileInPieces(const std::string& path,
                      const std::function<bool(std::string_view piece)>& consume) {
  OwnedHandle file = OpenForReading(path);
  if (!file.valid()) return false;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    if (!consume(std::string_view(buffer, got))) return false;
  }
}

bool ReplaceFileWhole(const std::string& path, std::string_view contents) {
  return ReplaceFileWholeInPieces(path, WholeContents(contents));
}

bool ReplaceFileWholeInPieces(const std::string& path, const FilePieces& produce) {
  const std::wstring target = WidePath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  // A link to a folder carries the folder flag too: it is replaced like any link.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    SetLastError(ERROR_DIRECTORY);  // the reason a caller shows
    return false;
  }
  // What is replaced here can be made again (a cache, a version that at
  // worst makes the next run check everything, a report): waiting for the
  // disk on every run would cost more than a power cut does. A link at the
  // name is replaced itself, never what it points to.
  return ReplaceThroughTemporary(target, produce, Durability::kRenamed);
}

}  // namespace miren::platform

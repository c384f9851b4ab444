// Files and folders of the game folder, as the patch engine and the headless
// modes need them. Paths given here are native paths (see NativePath).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace miren::platform {

// What the system needs to know of one directory entry. The entry itself is
// described, never the target of a symbolic link.
struct FileAttributes {
  std::uint64_t size = 0;
  // Last-write time as a FILETIME count: 100 ns units since 1601-01-01 UTC,
  // the same on every target so a file cache stays portable.
  std::uint64_t lastWriteTime = 0;
  bool isFolder = false;
  bool readOnly = false;        // the owner may not write
  bool isReparsePoint = false;  // a symbolic link (to a file or a folder)
  // A named pipe, socket or device: reading it may block or never end.
  bool isSpecial = false;
};

struct FolderEntry {
  std::string name;
  FileAttributes attributes;
};

// False when the entry does not exist or cannot be examined.
bool GetFileAttributes(const std::string& path, FileAttributes* attributes);

// True when the entry is a regular file (not a link, folder or device).
inline bool IsPlainFile(const std::string& path) {
  FileAttributes attributes;
  return GetFileAttributes(path, &attributes) && !attributes.isFolder &&
         !attributes.isReparsePoint && !attributes.isSpecial;
}

// Which file a path names, following symbolic links: two paths name the same
// file exactly when their identities are equal, however they are spelled.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// False when the file does not exist or cannot be examined.
bool GetFileIdentity(const std::string& path, FileIdentity* identity);

// Lists a folder without "." and "..", in the order the file system returns
// the entries. False when the folder cannot be opened.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries);

// True when the folder exists afterwards (created now or already there).
bool CreateFolder(const std::string& path);

// Deletes a file (never a folder).
bool DeleteFile(const std::string& path);

// Gives the owner write permission again, keeping every other permission.
bool ClearReadOnly(const std::string& path);

// Removes an empty folder.
bool RemoveFolder(const std::string& path);

// Moves a file into place, replacing an existing file at the destination.
bool MoveFileReplacing(const std::string& from, const std::string& to);

// Gives the file `to` the execute permissions the file `from` has, so a
// program replaced by a new copy stays runnable. Nothing changes when `from`
// is missing, not a regular file, or not executable; targets without
// execute permissions do nothing.
void KeepExecutePermission(const std::string& from, const std::string& to);

// Lets everyone who may read the regular file also run it (a program the
// patch run placed), unless it already has an execute permission, which is
// then kept as chosen. Targets without execute permissions do nothing.
void AddExecutePermission(const std::string& path);

// Reads a whole file into `contents` without newline translation. False for
// anything but a regular file: a folder, a named pipe or a device.
bool ReadWholeFile(const std::string& path, std::string* contents);

// Reads a file in pieces of at most 64 KiB, in order, without newline
// translation, so a large file is never held whole. True when every piece
// was handed on; false for anything but a regular file, when a read fails,
// or when `consume` returned false to stop.
bool ReadFileInPieces(const std::string& path,
                      const std::function<bool(std::string_view piece)>& consume);

// Replaces the file with `contents`, byte for byte (no newline translation).
bool WriteWholeFile(const std::string& path, const std::string& contents);

// Reads at most `limit` bytes from the start of a file; `fileSize` (optional)
// receives the file's whole size, so a caller can tell that it saw only part.
// False for anything but a regular file (a folder, a named pipe, a device).
bool ReadFileHead(const std::string& path, std::uint64_t limit, std::string* contents,
                  std::uint64_t* fileSize);

// Replaces a file's contents in one step: the bytes go to a temporary file
// beside it, which then takes the file's name, so a crash or a full disk
// never leaves the old contents half overwritten. An existing file keeps its
// permissions; a file its owner may not write is refused, as is a folder.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

// Puts a new regular file holding `contents` at `path` in one step, whatever
// stood there: a file, a symbolic link (the link goes, what it pointed to is
// untouched) or a named pipe. The bytes go to a temporary file beside it
// first, so a full disk keeps the old file. Unlike ReplaceFileContents it
// does not wait for the disk. False when nothing changed.
bool ReplaceFileWhole(const std::string& path, std::string_view contents);

// The same for contents made piece by piece, so a large file is never held
// whole: `produce` hands each piece to the writer it is given, which returns
// false once a write failed; `produce` returns false to give up (nothing
// changes then).
using PieceWriter = std::function<bool(std::string_view piece)>;
using FilePieces = std::function<bool(const PieceWriter& write)>;
bool ReplaceFileWholeInPieces(const std::string& path, const FilePieces& produce);

}  // namespace miren::platform

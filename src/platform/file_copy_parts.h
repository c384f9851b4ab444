// The system's part of file_copy.h: a source file read from start to end and
// a new file that disappears again unless it is kept. The copy loop and the
// error texts are the same on every target (file_copy.cc). On failure the
// system's last error still tells why, for LastSystemErrorText().
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace miren::platform {

// A new file, created where none was; removed when it goes unless Keep()
// succeeded.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
  // Flushes the bytes to the disk, closes the file and gives it what it
  // takes of its source (permissions, read-only).
  virtual bool Keep() = 0;
};

// A regular file opened for one sequential read.
class CopySource {
 public:
  virtual ~CopySource() = default;
  // Up to `size` bytes into `buffer`; *got is 0 at the end.
  virtual bool Read(char* buffer, std::size_t size, std::size_t* got) = 0;
  // The new file `to` that will carry this file's permissions once kept.
  virtual std::unique_ptr<NewFile> CreateCopy(const std::string& to) const = 0;
};

enum class CopySourceProblem { kNone, kSystemError, kNotRegular };

// Null when `from` cannot be opened (kSystemError) or is no regular file
// (a folder is a system error, a pipe or device kNotRegular).
std::unique_ptr<CopySource> OpenCopySource(const std::string& from, CopySourceProblem* problem);

// A new file with the default permissions; null when it cannot be created.
std::unique_ptr<NewFile> CreateNewFile(const std::string& to);

}  // namespace miren::platform

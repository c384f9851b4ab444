// A file opened for unbuffered binary reading or writing, for the code that
// streams a file instead of taking it whole (downloads, text readers, the
// file cipher). Paths are native paths; no newline translation ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace miren::platform {

class FileStream {
 public:
  enum class Mode {
    kRead,    // an existing regular file; others may read and write it meanwhile
    kWrite,   // created, or truncated when it exists (a device is written as it is)
    kAppend,  // a regular file, created when missing, written at its end; no link is followed
    // An existing regular file, read and written from its first byte and
    // kept as it is; a link at the name is not followed (the open fails).
    kUpdate,
  };

  FileStream() = default;
  ~FileStream();  // closes the file
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // False when the file cannot be opened; reading refuses anything but a
  // regular file (a folder, a named pipe, a device).
  bool Open(const std::string& path, Mode mode);
  bool isOpen() const { return handle_ != kClosed; }

  // Fills `out` with up to `count` bytes; fewer only at the end of the file
  // or on a read error, which failed() then tells.
  std::size_t Read(void* out, std::size_t count);
  // False when not every byte was written (disk full, quota).
  bool Write(const void* data, std::size_t count);
  // Moves to an offset from the start of the file.
  bool Seek(std::uint64_t offset);
  // Cuts the file to `size` bytes (kUpdate, kWrite); the position is not moved.
  bool Truncate(std::uint64_t size);
  // The file's size now; false when it cannot be told.
  bool Size(std::uint64_t* size) const;
  // Closes the file; false when that failed, or when a read or write had.
  bool Close();

  bool failed() const { return failed_; }

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor or a handle, as the target has it
  bool failed_ = false;
};

}  // namespace miren::platform

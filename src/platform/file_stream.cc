#include "platform/file_stream.h"

#include <utility>

namespace miren::platform {

FileStream::~FileStream() { Close(); }

FileStream::FileStream(FileStream&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), failed_(other.failed_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
    failed_ = other.failed_;
  }
  return *this;
}

}  // namespace miren::platform
